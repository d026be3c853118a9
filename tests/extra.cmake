# Test programs that also link the local portal server.
foreach(t test_tools test_portal test_pages_catalog)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE lectoria_portal_server)
  endif()
endforeach()
