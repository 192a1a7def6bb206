# numora_headers(TARGET DIRS...): makes the headers of the given folders (not
# of their sub-folders) the target's public headers. Each is linked into
# build/headers/TARGET/<folder>/, the include root the target hands to whatever
# links it, so code includes "platform/system/DebugOutput.h" and the like. No
# target has the project root as include root: a library sees the headers of
# what it links and no others, and an include that reaches past its layer
# (engine/core naming engine/library, say) fails to compile.
function(numora_headers target)
  set(root ${CMAKE_BINARY_DIR}/headers/${target})
  # Made afresh at each configure, so a header removed from a folder is gone here too.
  file(REMOVE_RECURSE ${root})
  foreach(d ${ARGN})
    file(GLOB hs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.h ${CMAKE_SOURCE_DIR}/${d}/*.def)
    file(MAKE_DIRECTORY ${root}/${d})
    foreach(h ${hs})
      get_filename_component(n ${h} NAME)
      file(CREATE_LINK ${h} ${root}/${d}/${n} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# numora_module(NAME DIRS... [DEPS ...] [EXCLUDE files...]): a static library of
# every .cpp and .c file in the given folders but the EXCLUDEd ones (relative to
# the project root, built elsewhere); its public headers are those of the same
# folders (numora_headers), beside the public C interface in include/.
function(numora_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
  set(srcs)
  foreach(d ${M_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  foreach(f ${M_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  numora_headers(${name} ${M_DIRS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${M_DEPS})
endfunction()

# numora_unity(TARGET [SKIP files...]): compiles the target's files in batches
# (unity build) when NUMORA_UNITY is on. For libraries whose files spend most of
# their compile time on the same large headers (Qt); numerical code keeps one
# file per object, as the optimiser sees it. SKIP names files (relative to the
# project root) that cannot share a batch.
function(numora_unity target)
  cmake_parse_arguments(U "" "" "SKIP" ${ARGN})
  if(NOT NUMORA_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  foreach(f ${U_SKIP})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# numora_gtest(NAME DIR SHARDS): registers a GoogleTest program with CTest as
# SHARDS pieces (GoogleTest's own sharding), each a process running its share of
# the cases. One process per case would cost a program start for every case;
# under the sanitizers a start costs far more than most cases, so the suite
# would spend most of its time starting programs.
function(numora_gtest name dir shards)
  math(EXPR last "${shards} - 1")
  foreach(i RANGE 0 ${last})
    add_test(NAME ${name}.${i} COMMAND ${name} WORKING_DIRECTORY ${dir})
    set_tests_properties(${name}.${i} PROPERTIES LABELS "${name}"
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# numora_tests(NAME DIR [SHARDS n] [SUPPORT dirs...] DEPS...): one GoogleTest
# program of every .cpp in DIR (plus shared fixtures from the SUPPORT folders);
# its working directory is DIR so fixtures beside the tests are found by
# relative name. Programs with many or slow cases ask for more SHARDS so CTest
# can spread them over the cores.
function(numora_tests name dir)
  cmake_parse_arguments(T "" "SHARDS" "SUPPORT;DEPS" ${ARGN})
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
  # The test code itself is compiled unoptimised: the work it checks runs in the
  # optimised libraries, and optimising the many assertion templates would cost
  # more build time than the tests spend running.
  target_compile_options(${name} PRIVATE -O0)
  # Test files are compiled in batches (unity build): each file alone spends
  # most of its compile time on the same GoogleTest and engine headers, so
  # merging a few files cuts the suite's build time by far more than the
  # larger recompile costs when one test file changes.
  if(NUMORA_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${NUMORA_UNITY_TEST_BATCH})
    # A test class deriving from a fixture in its file's anonymous namespace is
    # fine in a file of its own; merged, the compiler sees an included file and
    # warns about the same code.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  numora_gtest(${name} ${CMAKE_SOURCE_DIR}/${dir} ${T_SHARDS})
endfunction()
