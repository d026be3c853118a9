# Baseline libraries linked beside our code, one block per benchmark program.
find_package(PkgConfig REQUIRED)

# bench_gfx: pixman composites and fills beside the engine's blits and boxes.
if(TARGET bench_gfx)
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
  target_link_libraries(bench_gfx PRIVATE PkgConfig::PIXMAN)
endif()

# bench_text: a FreeType advance loop beside the engine's text measuring.
if(TARGET bench_text)
  target_link_libraries(bench_text PRIVATE PkgConfig::FREETYPE)
endif()

# bench_linebreak: Pango (FreeType back end) laying out the same text at the same width and size.
if(TARGET bench_linebreak)
  pkg_check_modules(PANGOFT2 REQUIRED IMPORTED_TARGET pangoft2)
  target_link_libraries(bench_linebreak PRIVATE PkgConfig::PANGOFT2)
endif()
