# Linux: the command-line tool and the benchmarks.
file(GLOB LUMORA_CLI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cli/*.cpp)
if(LUMORA_CLI_SOURCES)
  add_executable(lumora ${LUMORA_CLI_SOURCES})
  target_link_libraries(lumora PRIVATE lumora_dochost lumora_core)
  target_compile_definitions(lumora PRIVATE LUMORA_VERSION="${PROJECT_VERSION}")
endif()

find_package(benchmark QUIET)
file(GLOB_RECURSE LUMORA_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
# Benchmarks measure the optimised build only; sanitizer builds skip them.
if(benchmark_FOUND AND LUMORA_BENCH_SOURCES AND NOT LUMORA_SANITIZE)
  find_package(GTest REQUIRED)  # the shared test support links GoogleTest
  file(GLOB LUMORA_BENCH_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  lumora_filter_platform(LUMORA_BENCH_SUPPORT ${LUMORA_BENCH_SUPPORT})
  add_executable(lumora_bench ${LUMORA_BENCH_SOURCES} ${LUMORA_BENCH_SUPPORT})
  target_include_directories(lumora_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(lumora_bench PRIVATE lumora_dochost lumora_core benchmark::benchmark GTest::gtest)
  # The end-to-end benchmarks start the reference service as the tests do.
  target_compile_definitions(lumora_bench PRIVATE
    LUMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" LUMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
endif()
