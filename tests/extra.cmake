# Test programs that also link the local portal server.
foreach(t test_tools test_portal)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE lectoria_portal_server)
  endif()
endforeach()
# The portal channel tests drive real HTTP through a small libcurl transport of their own.
if(TARGET test_portal)
  target_link_libraries(test_portal PRIVATE PkgConfig::CURL)
endif()
# The catalogue page tests run against the local portal through the channel tests' curl transport.
if(TARGET test_pages_catalog)
  target_sources(test_pages_catalog PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/portal/curl_transport.cpp)
  target_link_libraries(test_pages_catalog PRIVATE lectoria_portal_server PkgConfig::CURL)
endif()
