# Baseline libraries linked beside our code, one block per benchmark program.
find_package(PkgConfig REQUIRED)

# bench_gfx: pixman composites and fills beside the engine's blits and boxes.
if(TARGET bench_gfx)
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
  target_link_libraries(bench_gfx PRIVATE PkgConfig::PIXMAN)
endif()

# bench_text: a plain FreeType advance loop beside the cached measure.
if(TARGET bench_text)
  target_link_libraries(bench_text PRIVATE PkgConfig::FREETYPE)
endif()

# bench_fetch: the curl program is the baseline (libcurl in the same process for one small
# request); the loopback server of the transfer tests serves both it and Fetchor.
if(TARGET bench_fetch)
  target_link_libraries(bench_fetch PRIVATE PkgConfig::CURL)
  target_sources(bench_fetch PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/loopback_http_server.cpp)
  target_include_directories(bench_fetch PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()

# bench_xml: expat, libxml2 and pugixml beside our XML reader.
if(TARGET bench_xml)
  pkg_check_modules(BENCH_EXPAT REQUIRED IMPORTED_TARGET expat)
  pkg_check_modules(BENCH_LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
  pkg_check_modules(BENCH_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
  target_link_libraries(bench_xml PRIVATE PkgConfig::BENCH_EXPAT PkgConfig::BENCH_LIBXML2 PkgConfig::BENCH_PUGIXML)
endif()

# bench_gzip: zlib's own gzip inflate beside our decoder.
if(TARGET bench_gzip)
  target_link_libraries(bench_gzip PRIVATE ZLIB::ZLIB)
endif()

# bench_linebreak: Pango (FreeType back end) laying out the same text at the same width and size.
if(TARGET bench_linebreak)
  pkg_check_modules(PANGOFT2 REQUIRED IMPORTED_TARGET pangoft2)
  target_link_libraries(bench_linebreak PRIVATE PkgConfig::PANGOFT2)
endif()

# bench_layout: Pango (FreeType back end) laying out the same pages, and pango-cairo drawing the same
# lines into a 16-bit cairo surface.
if(TARGET bench_layout)
  pkg_check_modules(LAYOUT_PANGO REQUIRED IMPORTED_TARGET pangoft2 pangocairo cairo)
  target_link_libraries(bench_layout PRIVATE PkgConfig::LAYOUT_PANGO)
endif()

# bench_replies: expat parsing the same long portal replies.
if(TARGET bench_replies)
  pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
  target_link_libraries(bench_replies PRIVATE PkgConfig::EXPAT)
endif()

# bench_package: zlib inflate and plain file writes beside the package unpacker; the package writer
# makes the book.
if(TARGET bench_package)
  target_link_libraries(bench_package PRIVATE ZLIB::ZLIB lectoria_package_writer)
endif()

# bench_magazine: OpenJPEG decoding the same tile directly beside the magazine page's tile decode.
if(TARGET bench_magazine)
  target_link_libraries(bench_magazine PRIVATE lectoria_magazine_fixtures PkgConfig::OPENJP2)
endif()

# bench_startup: runs the program itself (headless) beside a process that does nothing.
if(TARGET bench_startup AND TARGET lectoria)
  target_compile_definitions(bench_startup PRIVATE LECTORIA_PROGRAM="$<TARGET_FILE:lectoria>")
  add_dependencies(bench_startup lectoria)
endif()

# bench_download: the curl program (and one fsync) is the baseline; the store fetches from the local
# portal.
if(TARGET bench_download)
  target_link_libraries(bench_download PRIVATE lectoria_portal_server)
endif()
