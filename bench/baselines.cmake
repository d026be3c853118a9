# Baseline libraries linked beside our code, one block per benchmark program.
find_package(PkgConfig REQUIRED)

# bench_gfx: pixman composites and fills beside the engine's blits and boxes.
if(TARGET bench_gfx)
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
  target_link_libraries(bench_gfx PRIVATE PkgConfig::PIXMAN)
endif()

# bench_replies: expat parsing the same long portal replies.
if(TARGET bench_replies)
  pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
  target_link_libraries(bench_replies PRIVATE PkgConfig::EXPAT)
endif()
