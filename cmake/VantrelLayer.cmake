option(VANTREL_UNITY_BUILD "Compile the files of a folder together, a few in one unit" ON)
set(VANTREL_UNITY_BATCH_SIZE 8 CACHE STRING "Most .cpp files compiled in one unit")

# vantrel_unity(<target> <sources...>)
# The .cpp files of one folder are compiled together, a batch at a time: what they include
# and instantiate is compiled once per batch instead of once per file, which more than
# halves the time. A batch never mixes folders, so a name in a file's anonymous namespace
# only has to differ from those of the other files in its folder.
function(vantrel_unity target)
  if(NOT VANTREL_UNITY_BUILD)
    return()
  endif()
  set(sources ${ARGN})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(SORT sources)
  set(previous "")
  foreach(source IN LISTS sources)
    # A text table per language (name_xx.cpp) repeats the same names by design and is
    # only data: it stays on its own.
    if(source MATCHES "_[a-z][a-z]\\.cpp$")
      continue()
    endif()
    get_filename_component(folder ${source} DIRECTORY)
    if(NOT folder STREQUAL previous)
      set(previous ${folder})
      set(index 0)
    endif()
    math(EXPR batch "${index} / ${VANTREL_UNITY_BATCH_SIZE}")
    file(RELATIVE_PATH group ${CMAKE_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${group}_${batch}" group)
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${group})
    math(EXPR index "${index} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # Types of a file's anonymous namespace are reported once that file is included.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# vantrel_layer(<name> <source dir> <dependencies...>)
# A static library made of every .cpp/.h under the folder, with the layer's
# precompiled header. New files are picked up on the next configure.
function(vantrel_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A layer without code yet still passes its dependencies on.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  add_library(${name} STATIC ${sources} ${headers} ${resources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
  vantrel_unity(${name} ${sources})
  # One precompiled header serves every layer: the first layer with code builds it and
  # the others reuse it (their extra Qt module definitions do not touch its contents).
  get_property(pch_owner GLOBAL PROPERTY VANTREL_LAYER_PCH_OWNER)
  if(pch_owner)
    target_precompile_headers(${name} REUSE_FROM ${pch_owner})
  else()
    # Named by include path, not full path, so that the generated header is the same in
    # every clone and ccache can share it.
    target_precompile_headers(${name} PRIVATE [["platform/precompiled.h"]])
    set_property(GLOBAL PROPERTY VANTREL_LAYER_PCH_OWNER ${name})
  endif()
endfunction()

# vantrel_program_pch(<target>)
# A program or helper built from a file or two of its own (a benchmark, a test tool, a fuzz
# harness) reads the layers' precompiled header instead of parsing Qt and the JSON library
# itself, a third of its compile time. Its other flags (-Og under tests/, more Qt modules)
# leave the header valid; -Winvalid-pch would say otherwise.
function(vantrel_program_pch target)
  get_property(pch_owner GLOBAL PROPERTY VANTREL_LAYER_PCH_OWNER)
  if(pch_owner)
    target_precompile_headers(${target} REUSE_FROM ${pch_owner})
    vantrel_moc_without_pch(${target})
  endif()
endfunction()

# vantrel_moc_without_pch(<target>)
# The file AUTOMOC compiles a target's moc output in is empty where the target's classes
# with signals are moc'ed from their own .cpp files (tests, tools): loading the
# precompiled header would then be all of its cost, several seconds.
function(vantrel_moc_without_pch target)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# vantrel_test_directory()
# Every target of the calling folder and its subfolders is code only tests run: it is
# built with light optimisation and line tables only, which halves its compile time.
# The product keeps its build type; a Debug build keeps full debug info for tests too.
# Call it before the folder's targets; test executables reuse test_support's
# precompiled header, so they must share these flags.
function(vantrel_test_directory)
  add_compile_options($<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>
                      $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# vantrel_test_support(<name> <dir> <dependencies...>)
# The harnesses every test executable links, with the precompiled header they share.
function(vantrel_test_support name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  add_library(${name} STATIC ${sources})
  get_filename_component(test_root ${CMAKE_SOURCE_DIR}/${dir} DIRECTORY)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${test_root})
  target_link_libraries(${name} PUBLIC ${ARGN})
  target_compile_definitions(${name} PUBLIC VANTREL_TEST_SOURCE_DIR="${test_root}")
  get_filename_component(folder ${dir} NAME)
  target_precompile_headers(${name} PRIVATE "\"${folder}/test_precompiled.h\"")
  # Long tests end their waits before ctest's limit (timeLeftInTest); only
  # that file learns the limit, so a new one rebuilds no more.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${dir}/test_limit.cpp PROPERTIES
    COMPILE_DEFINITIONS VANTREL_TEST_TIMEOUT_SECONDS=${VANTREL_TEST_TIMEOUT}
    SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# vantrel_tests(<name> <test dir> <layers...>)
# One GoogleTest executable per layer; every case is registered with ctest.
function(vantrel_tests name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support ${ARGN})
  target_precompile_headers(${name} REUSE_FROM test_support)
  vantrel_moc_without_pch(${name})
  vantrel_unity(${name} ${sources})
  set(environment "QT_QPA_PLATFORM=offscreen")
  set(timeout ${VANTREL_TEST_TIMEOUT})
  # Cases that load the whole machine (floods of hundreds of connections) run
  # alone: beside other heavy cases their timing claims don't hold.
  set(serial_filter ${VANTREL_SERIAL_TESTS_${name}})
  # Cases that run one at a time among themselves but beside the other cases:
  # first, as the longest chain of a run, each holding three of its jobs.
  set(one_at_a_time_filter ${VANTREL_ONE_AT_A_TIME_TESTS_${name}})
  # Cases that need other AddressSanitizer options than the rest get them
  # appended for their process only: each item of VANTREL_ASAN_CASES_<name> is
  # "<gtest filter>|<options>", and its cases must not be among the serial ones.
  set(asan_groups ${VANTREL_ASAN_CASES_${name}})
  set(excluded "${serial_filter}")
  if(one_at_a_time_filter)
    if(excluded)
      string(APPEND excluded ":")
    endif()
    string(APPEND excluded "${one_at_a_time_filter}")
  endif()
  foreach(group IN LISTS asan_groups)
    string(REPLACE "|" ";" parts "${group}")
    list(GET parts 0 filter)
    if(excluded)
      string(APPEND excluded ":")
    endif()
    string(APPEND excluded "${filter}")
  endforeach()
  if(excluded)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST TEST_FILTER "-${excluded}"
      PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout})
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout})
  endif()
  if(serial_filter)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST TEST_FILTER "${serial_filter}"
      PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout} RUN_SERIAL TRUE)
  endif()
  if(one_at_a_time_filter)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST TEST_FILTER "${one_at_a_time_filter}"
      PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout}
                 RESOURCE_LOCK ${name}_one_at_a_time PROCESSORS 3 COST 100000)
  endif()
  foreach(group IN LISTS asan_groups)
    string(REPLACE "|" ";" parts "${group}")
    list(GET parts 0 filter)
    list(GET parts 1 options)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST TEST_FILTER "${filter}"
      PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout}
                 ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::${options}")
  endforeach()
endfunction()
