# vantrel_fuzz_harness(<name> <source> <layer> <corpus dir>)
# A libFuzzer harness (a file defining LLVMFuzzerTestOneInput) over a reader of
# outside input. <source> and <corpus dir> are relative to tests/fuzz; the
# dictionary tests/fuzz/<name>.dict is used when it exists.
#
# Normal builds (g++): the executable <name>_fuzz_replay runs the harness over
# every file of the corpus, registered as the ctest of the same name, so every
# past finding is checked without clang.
# Fuzzing builds (-DVANTREL_FUZZ=ON with clang, made by scripts/fuzz): the
# executable <name>_fuzzer links libFuzzer, and the harness is listed in
# fuzz_harnesses.txt of the build folder ("name binary corpus dictionary") for
# scripts/fuzz to run.
set(VANTREL_FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
set(VANTREL_FUZZ_MANIFEST ${CMAKE_BINARY_DIR}/fuzz_harnesses.txt)
file(WRITE ${VANTREL_FUZZ_MANIFEST} "")
add_custom_target(fuzz_harnesses)

function(vantrel_fuzz_harness name source layer corpus)
  set(corpus_dir ${VANTREL_FUZZ_DIR}/${corpus})
  set(dictionary ${VANTREL_FUZZ_DIR}/${name}.dict)
  if(NOT EXISTS ${dictionary})
    set(dictionary "-")
  endif()
  # What every harness shares is compiled once.
  if(NOT TARGET fuzz_support)
    set(support ${VANTREL_FUZZ_DIR}/fuzz_support.cpp)
    if(NOT VANTREL_FUZZ)
      # A main that replays a corpus; libFuzzer brings its own.
      list(APPEND support ${VANTREL_FUZZ_DIR}/fuzz_replay_main.cpp)
    endif()
    add_library(fuzz_support STATIC ${support})
    target_include_directories(fuzz_support PUBLIC ${VANTREL_FUZZ_DIR})
    target_link_libraries(fuzz_support PUBLIC domain)
    vantrel_program_pch(fuzz_support)
  endif()
  set(sources ${VANTREL_FUZZ_DIR}/${source})
  if(VANTREL_FUZZ)
    set(target ${name}_fuzzer)
    add_executable(${target} ${sources})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_harnesses ${target})
    file(APPEND ${VANTREL_FUZZ_MANIFEST}
         "${name} ${CMAKE_CURRENT_BINARY_DIR}/${target} ${corpus_dir} ${dictionary}\n")
  else()
    set(target ${name}_fuzz_replay)
    add_executable(${target} ${sources})
    add_test(NAME ${target} COMMAND ${target} ${corpus_dir})
    set_tests_properties(${target} PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  target_link_libraries(${target} PRIVATE ${layer} fuzz_support)
  vantrel_program_pch(${target})
endfunction()
