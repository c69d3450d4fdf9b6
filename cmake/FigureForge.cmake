# Helpers shared by every folder's CMakeLists.txt.
#
# ff_library(NAME [RECURSE] DEPS ...):  one static library per source folder, built from
#   every .cpp in that folder (RECURSE: and in its subfolders); `src/` is the include root
#   for everyone.
# ff_test(NAME SOURCES ... DEPS ...):  one GoogleTest program, registered with CTest.
# FF_WARNINGS: every target's warnings; -Werror with FF_WERROR.
# ff_bench(NAME SOURCES ... DEPS ...):  one Google Benchmark program.

set(FF_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/src)
set(FF_CONTENT_ROOT ${PROJECT_SOURCE_DIR}/content)

set(FF_WARNINGS -Wall -Wextra -Wshadow)
if(FF_WERROR)
  list(APPEND FF_WARNINGS -Werror)
endif()

# Links with lld when it is installed (FF_USE_LLD); the system linker otherwise.
function(ff_use_lld)
  if(NOT FF_USE_LLD)
    return()
  endif()
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" FF_HAS_LLD)
  if(FF_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endfunction()

# Turns the tests and benchmarks off, with a line saying why, when their libraries are missing.
macro(ff_drop_missing_test_tools)
  if(FF_BUILD_TESTS)
    find_package(GTest QUIET)
    if(NOT GTest_FOUND)
      message(STATUS "GoogleTest not found: no tests (bash scripts/bootstrap.sh test)")
      set(FF_BUILD_TESTS OFF)
    endif()
  endif()
  if(FF_BUILD_BENCH)
    find_package(benchmark QUIET)
    find_package(spdlog QUIET)
    if(NOT benchmark_FOUND OR NOT spdlog_FOUND)
      message(STATUS "Benchmark libraries not found: no benchmarks (bash scripts/bootstrap.sh test)")
      set(FF_BUILD_BENCH OFF)
    endif()
  endif()
endmacro()

# A folder's file for one target: `X.web.cpp` stands in for `X.cpp` in the browser build and is
# left out of every other build.
function(ff_select_target_sources out)
  set(selected)
  foreach(source ${ARGN})
    if(source MATCHES "\\.web\\.cpp$")
      if(EMSCRIPTEN)
        list(APPEND selected ${source})
      endif()
      continue()
    endif()
    string(REGEX REPLACE "\\.cpp$" ".web.cpp" web_source ${source})
    if(EMSCRIPTEN AND EXISTS ${web_source})
      continue()
    endif()
    list(APPEND selected ${source})
  endforeach()
  set(${out} ${selected} PARENT_SCOPE)
endfunction()

function(ff_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  ff_select_target_sources(sources ${sources})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${FF_SOURCE_ROOT})
  target_compile_options(${name} PRIVATE ${FF_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY FF_LIBRARIES ${name})
  if(FF_TEST_FILTER)
    # Filtered (sanitizer) builds compile only what the selected tests link.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# Adds every subfolder that has a CMakeLists.txt, so new folders need no edit here.
# Folders named in EXCEPT are left for the caller to add (after the others).
function(ff_add_subfolders)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(folder ${child} NAME)
    if(folder IN_LIST ARG_EXCEPT)
      continue()
    endif()
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Test programs are mostly headers (GoogleTest, fixtures, the code under test): compiled as
# one unit per eight files they parse those once, which cuts their compile by more than half.
# Helpers at file scope in two files of one program must then have different names.
option(FF_UNITY_TESTS "Compile each test program's sources in batches of eight" ON)

# ff_test(name SOURCES ... DEPS ... [PROPERTIES prop value ...]): PROPERTIES go to every case.
function(ff_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  if(FF_TEST_FILTER AND NOT name MATCHES "${FF_TEST_FILTER}")
    return()
  endif()
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${FF_WARNINGS})
  target_include_directories(${name} PRIVATE ${FF_SOURCE_ROOT} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE FF_TEST_CONTENT_DIR="${FF_CONTENT_ROOT}")
  if(FF_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  include(GoogleTest)
  # Parameterised cases are named by their generators; the raw parameter bytes add nothing.
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()

function(ff_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${FF_WARNINGS})
  target_include_directories(${name} PRIVATE ${FF_SOURCE_ROOT} ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
