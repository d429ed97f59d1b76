# Installs the build into a temporary folder and checks what a desktop gets:
# the program with data/app.so, the game assets (data/assets.rcc) and, where
# the build has it, the mini-app web view (data/webview.so) beside it, the `vantrel` command, the menu entry with its icon, and that the
# installed command starts and reads its arguments.
# Run with -DBUILD_DIR=... -DWORK_DIR=...
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${result}")
endif()

set(prefix ${WORK_DIR}/usr)
set(expected lib/vantrel/vantrel lib/vantrel/data/app.so lib/vantrel/data/assets.rcc bin/vantrel
             share/applications/vantrel.desktop share/icons/hicolor/scalable/apps/vantrel.svg)
if(EXISTS ${BUILD_DIR}/data/webview.so)
  list(APPEND expected lib/vantrel/data/webview.so)
endif()
foreach(path ${expected})
  if(NOT EXISTS ${prefix}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(READ ${prefix}/share/applications/vantrel.desktop entry)
foreach(line "Exec=vantrel %U" "Icon=vantrel" "Name=Vantrel" "Type=Application")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
  endif()
endforeach()

# The command on the PATH finds its library through the link to the program.
file(WRITE ${WORK_DIR}/shared.txt "x")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen VANTREL_TEST_PRINT_LAUNCH_INPUTS=1
          HOME=${WORK_DIR} ${prefix}/bin/vantrel --text hello file://${WORK_DIR}/shared.txt
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "\"text\":\"hello\"" OR NOT output MATCHES "shared.txt")
  message(FATAL_ERROR "the installed program did not start: ${result} ${output} ${errors}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
