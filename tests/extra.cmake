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
