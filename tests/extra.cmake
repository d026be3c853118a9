# Test programs that also link the local portal server.
foreach(t test_tools test_portal test_e2e test_pages_catalog test_pages_personal)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE lectoria_portal_server)
  endif()
endforeach()
# Whole-program runs install the generated skin set into their device root.
if(TARGET test_e2e)
  add_dependencies(test_e2e skins)
endif()
# The magazine tests make their files with the magazine and SWF writers and fetch one from the local portal.
if(TARGET test_magazine)
  target_link_libraries(test_magazine PRIVATE lectoria_magazine_fixtures lectoria_portal_server)
endif()
# The download pages run the program with the generated skins.
if(TARGET test_pages_personal)
  add_dependencies(test_pages_personal skins)
endif()
