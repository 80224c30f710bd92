# Helpers shared by every folder.

# tolvar_library(<target> DEPS <targets...>)
# One static library per source folder; its sources are every .cpp/.h/.qrc in the folder
# (and its sub-folders), so adding a unit never needs an edit here.
function(tolvar_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|qrc)$")
  if(srcs)
    file(GLOB_RECURSE all CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(${target} STATIC ${all})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose units have not been written yet: headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tolvar_tests(DEPS <targets...>)
# Every test_*.cpp in the calling folder becomes one QtTest executable registered with CTest.
# Tests run on the offscreen platform and find the stand-in server through TOLVAR_STANDIN_BIN.
function(tolvar_tests)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS;EXTRA" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src} ${ARG_EXTRA} ${PROJECT_SOURCE_DIR}/tests/support/atexit/threadsettle.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tolvar_testsupport Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TOLVAR_STANDIN_BIN=$<TARGET_FILE:tolvar-standin>;TOLVAR_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}"
      TIMEOUT 300)
    if(ARG_LABEL)
      set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL})
    endif()
  endforeach()
endfunction()
