# Helpers shared by the layers' CMakeLists.

macro(rixa_add_layer dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()

# Adds every immediate subfolder of the current source folder that has a CMakeLists.
macro(rixa_add_all_subdirs)
  file(GLOB _rixa_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _rixa_children)
  foreach(_child ${_rixa_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# rixa_test(name SOURCES ... LIBS ... [LABELS ...]): one GoogleTest binary registered with CTest,
# with a temporary folder of its own for each run (tests/testtempdir.cpp).
function(rixa_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} rixa_test_tempdir GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE RIXA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # The test's own sources build unoptimised: large tables of cases compile several times faster
  # under the sanitizers, while the libraries they test keep the tree's optimisation.
  target_compile_options(${name} PRIVATE -O0)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    if("tsan" IN_LIST T_LABELS)
      add_dependencies(tsan_tests ${name})
      # Only the ThreadSanitizer tree runs these: elsewhere they are built only when asked for.
      if(NOT RIXA_SANITIZE STREQUAL "thread")
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endif()
  endif()
endfunction()

# rixa_bench(name SOURCES ... LIBS ...): one Google Benchmark binary, also run once
# with a tiny time budget by CTest (label "bench") so that it keeps working.
function(rixa_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.001)
  set_tests_properties(${name} PROPERTIES LABELS "bench" TIMEOUT 600)
  add_dependencies(bench_all ${name})
endfunction()

# rixa_glob_tests([LAYER name] LIBS ...): one test binary per *_test.cpp in the current folder, named
# <layer>_<unit>_test, the layer being the folder's name unless given (a layer's subfolders keep
# their layer's name). Files named *_tsan_test.cpp are labelled "tsan" and run only in the
# ThreadSanitizer tree.
function(rixa_glob_tests)
  cmake_parse_arguments(G "" "LAYER" "LIBS" ${ARGN})
  get_filename_component(_layer ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(G_LAYER)
    set(_layer ${G_LAYER})
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(SORT _tests)
  foreach(_src ${_tests})
    get_filename_component(_unit ${_src} NAME_WE)
    if(_unit MATCHES "_tsan_test$")
      rixa_test(${_layer}_${_unit} SOURCES ${_src} LIBS ${G_LIBS} LABELS tsan)
    else()
      rixa_test(${_layer}_${_unit} SOURCES ${_src} LIBS ${G_LIBS})
    endif()
  endforeach()
endfunction()

# rixa_glob_benches([LAYER name] LIBS ...): one benchmark binary per *_bench.cpp in the current
# folder, named as rixa_glob_tests names tests.
function(rixa_glob_benches)
  cmake_parse_arguments(G "" "LAYER" "LIBS" ${ARGN})
  get_filename_component(_layer ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(G_LAYER)
    set(_layer ${G_LAYER})
  endif()
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  list(SORT _benches)
  foreach(_src ${_benches})
    get_filename_component(_unit ${_src} NAME_WE)
    rixa_bench(${_layer}_${_unit} SOURCES ${_src} LIBS ${G_LIBS})
  endforeach()
endfunction()

# Links a target to each listed library target that exists in this build.
function(rixa_link_if_present target scope)
  foreach(_lib ${ARGN})
    if(TARGET ${_lib})
      target_link_libraries(${target} ${scope} ${_lib})
    endif()
  endforeach()
endfunction()
