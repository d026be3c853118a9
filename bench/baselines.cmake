# Baseline libraries each benchmark links beside our code (included from bench/CMakeLists.txt).
if(TARGET bench_fetch)
  # The loopback server of the transfer tests serves both Fetchor and the curl program.
  target_sources(bench_fetch PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/loopback_http_server.cpp)
  target_include_directories(bench_fetch PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()
