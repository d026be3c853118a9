# Small build helpers shared by every folder.

# lectoria_glob(OUT dir...): every .cpp below the given source folders.
function(lectoria_glob out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  list(SORT files)
  if(NOT files)
    # A folder with no code yet still yields a target that links.
    set(empty ${CMAKE_BINARY_DIR}/generated/empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// nothing here yet\n")
    endif()
    set(files ${empty})
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# lectoria_test_folder(name [LABELS l...] [LIBS lib...] [CODE lib...]): one GoogleTest program per
# test folder, built from tests/<name>/*.cpp and registered test by test with CTest. CODE names the
# program libraries it tests (default: all of them, lectoria_core); a folder that names fewer builds
# without the rest of the program (the thread and Release test builds of scripts/test).
function(lectoria_test_folder name)
  cmake_parse_arguments(T "" "" "LABELS;LIBS;CODE" ${ARGN})
  if(NOT T_CODE)
    set(T_CODE lectoria_core)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${name}")
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${T_CODE} lectoria_test_support ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Test discovery flattens a list of labels into separate properties, so the labels travel as one
  # joined label ("downloader:threads"); `ctest -L threads` matches it as a regular expression.
  string(JOIN ":" label ${name} ${T_LABELS})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${label}" TIMEOUT 300)
endfunction()
