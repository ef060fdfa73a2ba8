# Helpers shared by the folders: one library per folder under src/, one test program per library.

# quillimet_library(<name> [DEPS <libs>...]) builds src/<name>/*.cpp (main.cpp excluded) into q_<name>.
function(quillimet_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(sources)
        add_library(q_${name} STATIC ${sources})
        target_include_directories(q_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(q_${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(q_${name} INTERFACE)
        target_include_directories(q_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(q_${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# quillimet_tests(<name> [DEPS <libs>...] [LABELS <labels>...] [ENVIRONMENT <VAR=value>...]) builds
# tests/<name>/*.cpp into test_<name>, labelled <name> and the further labels, run with the variables.
# Suites whose name ends in "Threads" run more than one thread: they are labelled threads too, which
# is how the ThreadSanitizer pass finds them.
function(quillimet_tests name)
    cmake_parse_arguments(ARG "" "" "DEPS;LABELS;ENVIRONMENT" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(test_${name} ${sources})
    set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(test_${name} PRIVATE q_${name} ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock
                          Threads::Threads)
    gtest_discover_tests(test_${name} NO_PRETTY_VALUES TEST_FILTER "-*Threads.*" TEST_LIST test_${name}_single
                         DISCOVERY_TIMEOUT 60)
    gtest_discover_tests(test_${name} NO_PRETTY_VALUES TEST_FILTER "*Threads.*" TEST_LIST test_${name}_threaded
                         DISCOVERY_TIMEOUT 60)
    quillimet_test_properties(test_${name}_single LABELS ${name} ${ARG_LABELS} ENVIRONMENT ${ARG_ENVIRONMENT})
    quillimet_test_properties(test_${name}_threaded LABELS ${name} threads ${ARG_LABELS}
                              ENVIRONMENT ${ARG_ENVIRONMENT})
endfunction()

# quillimet_test_properties(<list> LABELS <labels>... [ENVIRONMENT <VAR=value>...] [COST <n>]) gives every
# test that gtest_discover_tests found under TEST_LIST <list> these labels and this environment, and a
# cost: ctest starts costlier tests first, so a long run does not start last and finish alone.
# Discovery flattens list values, so they are set once the discovered names are known.
function(quillimet_test_properties list)
    cmake_parse_arguments(ARG "" "COST" "LABELS;ENVIRONMENT" ${ARGN})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${list}_properties.cmake)
    set(cost "")
    if(ARG_COST)
        set(cost " COST ${ARG_COST}")
    endif()
    file(WRITE ${script}
         "foreach(test IN LISTS ${list})\n"
         "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_LABELS}\" ENVIRONMENT \"${ARG_ENVIRONMENT}\"${cost})\n"
         "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# quillimet_fuzz(<name> [DEPS <libs>...]) builds fuzz/<name>.cpp. With QUILLIMET_FUZZ it is a libFuzzer
# program with the address sanitizer defaults of fuzz/AsanOptions.cpp; otherwise it links a replay
# driver. Either way its committed corpus in fuzz/corpus/<name>/ replays as an ordinary test.
function(quillimet_fuzz name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
    if(QUILLIMET_FUZZ)
        add_executable(fuzz_${name} ${name}.cpp AsanOptions.cpp)
        target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        add_test(NAME fuzz.${name}.corpus COMMAND fuzz_${name} -runs=0 ${corpus})
    else()
        add_executable(fuzz_${name} ${name}.cpp ReplayMain.cpp)
        add_test(NAME fuzz.${name}.corpus COMMAND fuzz_${name} ${corpus})
    endif()
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS} Threads::Threads)
    set_tests_properties(fuzz.${name}.corpus PROPERTIES LABELS fuzz)
endfunction()

# quillimet_bench(<name> [DEPS <libs>...]) builds bench/<name>.cpp against Google Benchmark.
function(quillimet_bench name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(bench_${name} ${name}.cpp)
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
endfunction()
