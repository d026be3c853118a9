# Baseline libraries each benchmark links beside our code (included from bench/CMakeLists.txt).
if(TARGET bench_text)
  target_link_libraries(bench_text PRIVATE PkgConfig::FREETYPE)
endif()
