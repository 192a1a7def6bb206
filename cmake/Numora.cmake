# numora_module(NAME DIRS... [DEPS ...]): a static library of every .cpp and .c
# file in the given folders, with the project root as include root so code
# includes "platform/system/DebugOutput.h" and the like.
function(numora_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${M_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${M_DEPS})
endfunction()

# numora_tests(NAME DIR [SUPPORT dirs...] DEPS...): one GoogleTest program of
# every .cpp in DIR (plus shared fixtures from the SUPPORT folders); its working
# directory is DIR so fixtures beside the tests are found by relative name.
function(numora_tests name dir)
  cmake_parse_arguments(T "" "" "SUPPORT;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  foreach(d ${T_SUPPORT})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir}
                       DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${name}")
endfunction()
