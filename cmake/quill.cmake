# quill_library(NAME DIR [DEPS ...]): a static library from every .cpp in src/DIR.
# Headers are included as "DIR/file.hpp" from the src root.
function(quill_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# The test programs' own code (fixtures, tables, assertions) is compiled with
# light optimisation in the optimised trees: the code under test comes from the
# libraries, built as the program is, and the tests' own code gains little from
# more but takes a quarter longer to build. The shared precompiled headers
# follow, so that the test programs can use them.
set(QUILL_TEST_CODE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O1>)

# quill_test(NAME [DEPS ...] [PROPERTIES prop value ...]): one GoogleTest program from
# every .cpp in tests/NAME; the PROPERTIES are set on each of its tests (a fixture, for one).
# In a sanitizer tree the whole program is one test.
# A tree configured with QUILL_TESTS (a list of names) gets only those programs.
function(quill_test name)
  if(QUILL_TESTS AND NOT name IN_LIST QUILL_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 QT "" "" "PROPERTIES")
  set(deps ${QT_UNPARSED_ARGUMENTS})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_compile_options(test_${name} PRIVATE ${QUILL_TEST_CODE_OPTIONS})
  # A test program's sources are compiled several to a unit, so the test
  # framework's headers are read once per unit rather than once per file. Names
  # at file scope must therefore differ between the files of one program.
  set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUILL_UNITY_BATCH_SIZE})
  # The test framework's headers come precompiled, once for all test programs.
  target_precompile_headers(test_${name} REUSE_FROM quill_test_pch)
  add_dependencies(quill_tests test_${name})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${deps} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE QUILL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  if(QUILL_SANITIZE)
    # Under a sanitizer starting a process costs more than most single tests:
    # the program runs all its tests in one process.
    add_test(NAME test_${name} COMMAND test_${name})
    if(QT_PROPERTIES)
      set_tests_properties(test_${name} PROPERTIES ${QT_PROPERTIES})
    endif()
  elseif(QT_PROPERTIES)
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ${QT_PROPERTIES})
  else()
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# quill_bench(NAME [DEPS ...]): one Google Benchmark program from bench/NAME.cpp.
function(quill_bench name)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/bench/${name}.cpp)
    return()
  endif()
  add_executable(bench_${name} ${PROJECT_SOURCE_DIR}/bench/${name}.cpp)
  target_link_libraries(bench_${name} PRIVATE ${ARGN} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# quill_shared_pch(NAME HEADERS ...): a target that only precompiles HEADERS, for
# other targets of the same flags to share (REUSE_FROM NAME). A target whose
# flags differ after all compiles the headers itself, which changes nothing
# but the time taken.
function(quill_shared_pch name)
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch_stub.cpp)
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()
