# Test programs that also link the local portal server.
foreach(t test_tools test_portal test_e2e test_threaded_roads test_pages_catalog test_pages_personal)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE lectoria_portal_server)
  endif()
endforeach()
# Whole-program runs install the generated skin set into their device root.
foreach(t test_e2e test_threaded_roads test_pages_catalog test_pages_personal)
  if(TARGET ${t})
    add_dependencies(${t} skins)
  endif()
endforeach()
if(TARGET test_pages_personal)
  add_dependencies(test_pages_personal skin_offer)
  target_compile_definitions(test_pages_personal PRIVATE LECTORIA_SKIN_OFFER_DIR="${CMAKE_BINARY_DIR}/skin_offer")
endif()
# The comic tests write their containers with the comic fixture writer and serve them from the portal.
if(TARGET test_comic)
  target_link_libraries(test_comic PRIVATE lectoria_comic_fixtures lectoria_portal_server)
endif()
if(TARGET test_platform)
  target_link_libraries(test_platform PRIVATE lectoria_comic_fixtures)
endif()
if(TARGET test_comic)
  add_dependencies(test_comic lectoria-comic-render lectoria-comic-transitions)
endif()
# The magazine tests make their files with the magazine and SWF writers and fetch one from the local portal.
foreach(t test_magazine test_pages_magazine)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE lectoria_magazine_fixtures lectoria_portal_server)
  endif()
endforeach()
# The download store's transfers run against the local portal.
if(TARGET test_download_store)
  target_link_libraries(test_download_store PRIVATE lectoria_portal_server)
endif()
# The download pages run the program with the generated skins.
if(TARGET test_pages_personal)
  add_dependencies(test_pages_personal skins)
endif()
# The catalogue page and the bookmarks of the reading pages are tried against the local portal on the
# catalogue pages' bench.
if(TARGET test_pages_reading)
  target_sources(test_pages_reading PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/pages/catalog/catalog_test_support.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/reading_layout/layout_fixture.cpp)
  target_link_libraries(test_pages_reading PRIVATE lectoria_portal_server)
  add_dependencies(test_pages_reading skins)
endif()
foreach(t test_book test_reading_layout)
  if(TARGET ${t})
    add_dependencies(${t} skins)
  endif()
endforeach()
# The comic and magazine reading pages run the program against the local portal with generated comics
# and magazines.
lectoria_test_folder(pages/comic)
if(TARGET test_pages_comic)
  target_link_libraries(test_pages_comic PRIVATE lectoria_portal_server lectoria_comic_fixtures lectoria_magazine_fixtures)
  add_dependencies(test_pages_comic skins)
endif()
# The bookshelf tests open downloaded package books written by the package writer.
if(TARGET test_pages_personal)
  target_link_libraries(test_pages_personal PRIVATE lectoria_package_writer)
endif()
# The threaded roads also download an offered skin.
if(TARGET test_threaded_roads)
  add_dependencies(test_threaded_roads skin_offer)
  target_compile_definitions(test_threaded_roads PRIVATE LECTORIA_SKIN_OFFER_DIR="${CMAKE_BINARY_DIR}/skin_offer")
endif()
