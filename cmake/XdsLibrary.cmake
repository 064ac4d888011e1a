# xds_library(NAME DIR... DEPS ...): a static library made of every .cpp below the given folders.
# A folder that has no sources yet becomes an interface library, so the link order stays fixed.
function(xds_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;LIBS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS ARG_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_LIBS})
  endif()
endfunction()

# xds_test(NAME DIR DEPS ... [NO_LEAK_CHECK]): one GoogleTest executable of every .cpp in DIR.
# Every test executable runs with leak detection on and the suppressions file
# tests/sanitizer/lsan.supp (compiled in, so it holds outside CTest too);
# an executable labelled firebird (it loads the embedded engine) runs its
# leak check without scanning thread-local storage (docs/ARCHITECTURE.md
# says why); NO_LEAK_CHECK turns leak detection off for an executable whose
# leak tracer fails: docs/ARCHITECTURE.md names each such executable and why.
function(xds_test name dir)
  cmake_parse_arguments(ARG "NO_LEAK_CHECK" "" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/sanitizer/LeakCheckDefaults.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} xds_testsupport GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    XDS_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp")
  if(ARG_NO_LEAK_CHECK)
    target_compile_definitions(${name} PRIVATE XDS_NO_LEAK_CHECK=1)
  endif()
  if("firebird" IN_LIST ARG_LABELS)
    target_compile_definitions(${name} PRIVATE XDS_LSAN_NO_TLS=1)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
