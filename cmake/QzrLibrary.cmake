# The libraries of the tree and the layers between them.
#
# Every library has an include root of its own in the build folder that holds one link, named after the
# library's folder, to its sources. A library sees its own root and, through its PUBLIC dependencies,
# those of the libraries below it and nothing else, so an include of a library it does not depend on
# fails to compile. Each library's folder and direct dependencies are recorded; the layer test reads them
# back (cmake/check_layers.py) and names any include that crosses a layer the wrong way.

set(QZR_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)
set_property(GLOBAL PROPERTY QZR_LIBRARIES "")

# qzr_include_root(<target> <folder relative to the project> <INTERFACE|PUBLIC>)
function(qzr_include_root target folder scope)
  string(REPLACE "/" "_" root_name ${folder})
  set(root ${QZR_INCLUDE_ROOTS}/${root_name})
  # Sources under src/ are included by their path below src/ ("core/text/Format.h").
  string(REGEX REPLACE "^src/" "" include_path ${folder})
  get_filename_component(link_parent ${root}/${include_path} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  if(NOT EXISTS ${root}/${include_path})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${include_path} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# qzr_record_library(<target> <folder relative to the project> <dependencies...>)
function(qzr_record_library target folder)
  set(deps "")
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^qzr_")
      list(APPEND deps ${dep})
    endif()
  endforeach()
  list(JOIN deps "," deps_text)
  set_property(GLOBAL APPEND PROPERTY QZR_LIBRARIES "${target}|${folder}|${deps_text}")
endfunction()

# Precompiled headers: in the clang builds the libraries and test programs of more than a few files
# compile the standard headers (and gtest's and Qt's where they use them) once per target, into a header
# that its files then load instead of parsing them again each. A file's own includes stay as they are, so
# each still names what it uses. GCC loads its large precompiled headers about as slowly as it parses the
# system headers, so it precompiles only for the targets whose CMakeLists name headers of the tree that
# most of their files include (TEST_PRECOMPILE of qzr_ui_library), where it saves most of the time. The
# compiler cache stores files built this way only with the sloppiness scripts/build sets.
# QZR_PRECOMPILED_HEADERS=OFF builds without.
option(QZR_PRECOMPILED_HEADERS "Precompile the standard, gtest and Qt headers per target" ON)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/cmake/pch_gcc_skip.txt)
if(QZR_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Without its timestamp a precompiled header compiles to the same bytes each time, as the cache needs.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()
# qzr_precompile(<target> SOURCES <files...> [QT] [GTEST] [HEADERS <project headers...>])
function(qzr_precompile target)
  cmake_parse_arguments(ARG "QT;GTEST" "" "SOURCES;HEADERS" ${ARGN})
  list(LENGTH ARG_SOURCES count)
  if(NOT QZR_PRECOMPILED_HEADERS OR count LESS 4)
    return()
  endif()
  if(NOT ARG_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(headers ${PROJECT_SOURCE_DIR}/cmake/pch/Std.h)
  if(ARG_QT)
    list(APPEND headers ${PROJECT_SOURCE_DIR}/cmake/pch/Qt.h)
  endif()
  if(ARG_GTEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  foreach(header IN LISTS ARG_HEADERS)
    list(APPEND headers "\"${header}\"")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 at -O1 and above wrongly reports a write out of bounds (-Warray-bounds, in basic_string.h)
    # for some string concatenations when <string> comes from a precompiled header, never when it is
    # parsed: a file it does so for is listed in cmake/pch_gcc_skip.txt and compiles without one.
    file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/pch_gcc_skip.txt skipped REGEX "^[^#]")
    foreach(source IN LISTS ARG_SOURCES)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
      if(rel IN_LIST skipped)
        set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endif()
endfunction()

# The programs that the tests labelled unit run; the target qzr_unit_tests builds them all (and only
# them), for builds that run no other label (see scripts/test).
set_property(GLOBAL PROPERTY QZR_UNIT_TEST_PROGRAMS "")
function(qzr_unit_test_program target)
  set_property(GLOBAL APPEND PROPERTY QZR_UNIT_TEST_PROGRAMS ${target})
endfunction()
set_property(GLOBAL PROPERTY QZR_THREAD_TEST_PROGRAMS "")
function(qzr_add_unit_tests_target)
  get_property(programs GLOBAL PROPERTY QZR_UNIT_TEST_PROGRAMS)
  add_custom_target(qzr_unit_tests)
  add_dependencies(qzr_unit_tests ${programs})
  get_property(programs GLOBAL PROPERTY QZR_THREAD_TEST_PROGRAMS)
  add_custom_target(qzr_thread_tests)
  add_dependencies(qzr_thread_tests ${programs})
endfunction()

# Test programs are linked without debug information unless QZR_TEST_DEBUG_INFO is on: each would
# otherwise carry the whole tree's (several hundred MB a program, some 7 GB a build), which a test run
# never reads. Their own files are then compiled without it too (what the link drops need not be made:
# a test file compiles about 30 % quicker and its object is a tenth of the size). The libraries, the
# program and the benchmarks keep theirs (QZR_DEBUG_INFO says how much). The test files also get
# QZR_TEST_COMPILE_OPTIONS here, for every kind of test program.
option(QZR_TEST_DEBUG_INFO "Keep the debug information in the test programs" OFF)
function(qzr_test_link_options test_target)
  target_compile_options(${test_target} PRIVATE ${QZR_TEST_COMPILE_OPTIONS})
  if(NOT QZR_TEST_DEBUG_INFO)
    target_link_options(${test_target} PRIVATE -Wl,--strip-debug)
    target_compile_options(${test_target} PRIVATE -g0)
  endif()
endfunction()

# One test program of the given kind (unit, gpu, ui, peer) from its files.
function(qzr_test_program test_target kind)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;LINK;ENVIRONMENT" ${ARGN})
  add_executable(${test_target} ${ARG_SOURCES})
  qzr_test_link_options(${test_target})
  qzr_precompile(${test_target} SOURCES ${ARG_SOURCES} GTEST)
  target_link_libraries(${test_target} PRIVATE ${ARG_LINK} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${test_target} PRIVATE QZR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  qzr_record_library(${test_target} ${ARG_FOLDER} ${ARG_LINK})
  set(label ${kind})
  if(kind STREQUAL "unit")
    qzr_unit_test_program(${test_target})
    if(ARG_FOLDER IN_LIST QZR_THREAD_TEST_FOLDERS)
      set_property(GLOBAL APPEND PROPERTY QZR_THREAD_TEST_PROGRAMS ${test_target})
      if(QZR_THREAD_SANITIZE)
        set(label threads)
      endif()
    endif()
  endif()
  set(properties LABELS ${label} TIMEOUT 300)
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${test_target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# Stops the configuration when a library would link a third-party library PUBLIC, which would hand its
# headers to every library above: the one library that wraps it links it PRIVATE (WRAPS).
function(qzr_only_own_libraries_public target pattern)
  foreach(dep IN LISTS ARGN)
    if(NOT dep MATCHES "${pattern}")
      message(FATAL_ERROR "${target} links ${dep} PUBLIC: name it in WRAPS of the one library that wraps it")
    endif()
  endforeach()
endfunction()

# qzr_library(<folder> DEPENDS <libs...> [WRAPS <third-party libs...>] [TEST_DEPENDS <libs...>]
#             [TEST_ENVIRONMENT <VAR=value...>])
#
# Builds src/<folder> as the library qzr_<folder>. DEPENDS are linked PUBLIC: the libraries below it whose
# headers its own headers include. WRAPS are the third-party libraries it is the one home of: linked
# PRIVATE, so that their headers reach no library above (tests that need one name it in TEST_DEPENDS). Sources are every .cpp below the folder except
# tests, Qt code (ui/ subfolders, see qzr_ui_library) and a program's main.cpp. A folder without sources
# is a header-only library. Tests sit beside the code and are grouped by their file name:
#   *Test.cpp     -> qzr_<folder>_tests       (label unit)
#   *GpuTest.cpp  -> qzr_<folder>_gpu_tests   (label gpu)
#   *UiTest.cpp   -> qzr_<folder>_ui_tests    (label ui; Qt tests are built by qzr_ui_library)
#   *PeerTest.cpp -> qzr_<folder>_peer_tests  (label peer)
function(qzr_library folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;WRAPS;TEST_DEPENDS;TEST_ENVIRONMENT" ${ARGN})
  qzr_only_own_libraries_public(qzr_${folder} "^qzr_" ${ARG_DEPENDS})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(lib_sources "")
  foreach(kind unit gpu ui peer)
    set(${kind}_tests "")
  endforeach()
  foreach(f IN LISTS all_sources)
    file(RELATIVE_PATH rel ${dir} ${f})
    if(rel MATCHES "(^|/)ui/" OR rel STREQUAL "main.cpp")
      continue()
    elseif(f MATCHES "GpuTest\\.cpp$")
      list(APPEND gpu_tests ${f})
    elseif(f MATCHES "UiTest\\.cpp$")
      list(APPEND ui_tests ${f})
    elseif(f MATCHES "PeerTest\\.cpp$")
      list(APPEND peer_tests ${f})
    elseif(f MATCHES "Test\\.cpp$")
      list(APPEND unit_tests ${f})
    else()
      list(APPEND lib_sources ${f})
    endif()
  endforeach()

  set(target qzr_${folder})
  if(lib_sources)
    add_library(${target} STATIC ${lib_sources})
    qzr_precompile(${target} SOURCES ${lib_sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  qzr_include_root(${target} src/${folder} ${scope})
  target_link_libraries(${target} ${scope} ${ARG_DEPENDS})
  if(ARG_WRAPS)
    if(scope STREQUAL "INTERFACE")
      message(FATAL_ERROR "${target} has no sources of its own to wrap ${ARG_WRAPS} in")
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_WRAPS})
  endif()
  qzr_record_library(${target} src/${folder} ${ARG_DEPENDS})

  foreach(kind unit gpu ui peer)
    set(files ${${kind}_tests})
    if(NOT files)
      continue()
    endif()
    if(kind STREQUAL "unit")
      set(test_target ${target}_tests)
    else()
      set(test_target ${target}_${kind}_tests)
    endif()
    # Programs that load the OpenGL driver run with the driver's environment (see the top CMakeLists).
    set(environment ${ARG_TEST_ENVIRONMENT})
    if(kind STREQUAL "gpu" AND QZR_DRIVER_TEST_ENVIRONMENT)
      list(APPEND environment ${QZR_DRIVER_TEST_ENVIRONMENT})
    endif()
    qzr_test_program(${test_target} ${kind} FOLDER src/${folder}
      SOURCES ${files} LINK ${target} ${ARG_TEST_DEPENDS} ENVIRONMENT ${environment})
  endforeach()
endfunction()

# The window tests share four display slots (cmake/ctest_resources.json, which the test presets hand to
# ctest): a library's window test takes one, so up to four run at once; a test of the whole program on a
# virtual display (qzrviewer.*, a script driving the real viewer) takes all four and the lock, so it runs
# beside no other window test, as every window test did before they ran at once.
set(QZR_WHOLE_DISPLAY RESOURCE_LOCK xvfb RESOURCE_GROUPS "displays:4")

# qzr_ui_library(<folder> DEPENDS <libs...> [TEST_DEPENDS <libs...>] [TEST_PRECOMPILE <headers...>] [XVFB])
#
# Builds the Qt code of src/<folder>/ui as qzr_<folder>_ui (with moc) and its *UiTest.cpp files as
# qzr_<folder>_ui_tests (label ui). Widget-only tests run on Qt's offscreen platform; XVFB runs them on a
# virtual X display instead, for tests that show OpenGL, which the offscreen platform lacks.
# TEST_PRECOMPILE names headers of the tree ("app/ui/WindowTestSupport.h") that most of the tests include,
# to precompile with the tests' others (see qzr_precompile).
function(qzr_ui_library folder)
  cmake_parse_arguments(ARG "XVFB" "" "DEPENDS;TEST_DEPENDS;XVFB_APART;TEST_PRECOMPILE" ${ARGN})
  # Qt is the framework of the ui/ libraries: their headers show its types.
  qzr_only_own_libraries_public(qzr_${folder}_ui "^(qzr_|Qt6::)" ${ARG_DEPENDS})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/ui)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(tests ${sources})
  list(FILTER sources EXCLUDE REGEX "Test\\.cpp$")
  list(FILTER tests INCLUDE REGEX "UiTest\\.cpp$")
  set(target qzr_${folder}_ui)
  if(sources)
    add_library(${target} STATIC ${sources})
    # Its moc step reads only its own headers (an include moc cannot find yet, such as the generated
    # terms, it passes over), so it need not wait, as it would by default, until every library below is
    # built: the window library's files and its tests' precompiled header, the largest steps of the
    # build, would otherwise start only once every other library is archived and end the build alone.
    # Its files still wait for what the libraries below generate.
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOGEN_ORIGIN_DEPENDS OFF)
    qzr_precompile(${target} SOURCES ${sources} QT)
    target_link_libraries(${target} PUBLIC qzr_${folder} ${ARG_DEPENDS})
  else()
    # Only tests that drive the library through Qt: nothing to compile but the tests.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE qzr_${folder} ${ARG_DEPENDS})
  endif()
  qzr_record_library(${target} src/${folder}/ui qzr_${folder} ${ARG_DEPENDS})
  if(NOT tests)
    return()
  endif()
  set(test_target ${target}_tests)
  add_executable(${test_target} ${tests})
  qzr_test_link_options(${test_target})
  qzr_precompile(${test_target} SOURCES ${tests} QT GTEST HEADERS ${ARG_TEST_PRECOMPILE})
  target_link_libraries(${test_target} PRIVATE ${target} ${ARG_TEST_DEPENDS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${test_target} PRIVATE QZR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  qzr_record_library(${test_target} src/${folder}/ui ${target} ${ARG_TEST_DEPENDS})
  if(ARG_XVFB)
    # XVFB_APART names gtest filters whose tests run in a program run of their own (window tests that
    # read pictures, kept apart from the many windows the other tests open in one process).
    set(runs ${test_target})
    set(filters "")
    set(rest "")
    foreach(apart IN LISTS ARG_XVFB_APART)
      string(REGEX REPLACE "[^A-Za-z0-9]" "" suffix "${apart}")
      list(APPEND runs ${test_target}.${suffix})
      list(APPEND filters "--gtest_filter=${apart}")
      string(APPEND rest "${apart}:")
    endforeach()
    list(LENGTH runs count)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      list(GET runs ${i} name)
      if(i EQUAL 0)
        set(filter "")
        if(rest)
          set(filter "--gtest_filter=-${rest}")
        endif()
      else()
        math(EXPR j "${i} - 1")
        list(GET filters ${j} filter)
      endif()
      add_test(NAME ${name}
               COMMAND ${PROJECT_SOURCE_DIR}/cmake/xvfb_run.sh --screen 1280x1024x24 $<TARGET_FILE:${test_target}>
                       ${filter})
      # Each runs on a display of its own, with settings, data and run-time folders of its own
      # (cmake/xvfb_run.sh), so several run at once: a window test waits for its pictures and events far
      # more than it computes (the window tests of the program use less than one core on average), but
      # renders on several threads at times, so each counts as two of ctest's jobs.
      set_tests_properties(${name} PROPERTIES LABELS ui TIMEOUT 600 PROCESSORS 2 RESOURCE_GROUPS "displays:1"
                           ENVIRONMENT "QT_QPA_PLATFORM=xcb;${QZR_DRIVER_TEST_ENVIRONMENT}")
    endforeach()
  else()
    gtest_discover_tests(${test_target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS ui TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# qzr_testing_library(<folder under testing/> DEPENDS <libs...>) -> qzr_testing_<folder>
# (header-only when the folder holds no .cpp)
function(qzr_testing_library folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  set(target qzr_testing_${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  qzr_include_root(${target} testing/${folder} ${scope})
  target_link_libraries(${target} ${scope} ${ARG_DEPENDS})
  qzr_record_library(${target} testing/${folder} ${ARG_DEPENDS})
endfunction()

# Writes the recorded libraries for the layer test: one line "target|folder|dep,dep,..." each.
function(qzr_write_layers file)
  get_property(libraries GLOBAL PROPERTY QZR_LIBRARIES)
  list(JOIN libraries "\n" text)
  file(GENERATE OUTPUT ${file} CONTENT "${text}\n")
endfunction()

# Fences the third-party headers that cmake/layer_rules.txt lists ("fence <imported target>: <headers>"):
# every target of the tree that does not link the imported target itself finds, ahead of the real header,
# one that stops the compiler and names the library's home. Headers in the compiler's own folders are
# reachable from everywhere, so a PRIVATE link alone would not keep them from the libraries above.
function(qzr_fence_third_party)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/cmake/layer_rules.txt)
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/layer_rules.txt lines REGEX "^fence ")
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/layer_rules.txt homes REGEX "^header ")
  get_property(libraries GLOBAL PROPERTY QZR_LIBRARIES)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^fence ([^ ]+): +(.*)$" _ "${line}")
    set(imported ${CMAKE_MATCH_1})
    string(REPLACE " " ";" patterns "${CMAKE_MATCH_2}")
    string(MAKE_C_IDENTIFIER ${imported} id)
    set(fence ${CMAKE_BINARY_DIR}/fences/${id})
    foreach(pattern IN LISTS patterns)
      file(GLOB headers RELATIVE /usr/include /usr/include/${pattern})
      foreach(header IN LISTS headers)
        # The folders that layer_rules.txt names as the header's home, for the message.
        set(home "the library that wraps it")
        foreach(entry IN LISTS homes)
          if(entry MATCHES "^header ([^:]+): *(.*)$")
            string(FIND "${header}" "${CMAKE_MATCH_1}" at)
            if(at EQUAL 0)
              set(home "${CMAKE_MATCH_2}")
            endif()
          endif()
        endforeach()
        file(CONFIGURE OUTPUT ${fence}/${header}
             CONTENT "#error \"<${header}> is included only in ${home}: use what that library offers\"\n")
      endforeach()
    endforeach()
    foreach(record IN LISTS libraries)
      string(REGEX MATCH "^[^|]+" target "${record}")
      if(NOT TARGET ${target})
        continue()
      endif()
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      get_target_property(links ${target} LINK_LIBRARIES)
      if(NOT imported IN_LIST links)
        target_include_directories(${target} BEFORE PRIVATE ${fence})
      endif()
    endforeach()
  endforeach()
endfunction()

# qzr_benchmark(<name> <sources...> DEPENDS <libs...>) -> bench/bench_<name>
#
# Benchmarks are not part of the default build (no test runs them): the target qzr_benchmarks builds them
# all, scripts/bench builds and runs them.
function(qzr_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  if(NOT TARGET qzr_benchmarks)
    add_custom_target(qzr_benchmarks)
    # Every benchmark program carries its time limit (bench/TimeLimit.cpp), compiled once for all.
    add_library(qzr_bench_time_limit OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/TimeLimit.cpp)
  endif()
  add_executable(bench_${name} EXCLUDE_FROM_ALL ${ARG_UNPARSED_ARGUMENTS} $<TARGET_OBJECTS:qzr_bench_time_limit>)
  add_dependencies(qzr_benchmarks bench_${name})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark)
  # With QZR_DEBUG_INFO=lines (CI, which builds the benchmarks only so that they never rot) they keep
  # their symbols but no line tables: the largest would otherwise take 250 MB each, 4 GB together.
  if(QZR_DEBUG_INFO STREQUAL "lines")
    target_link_options(bench_${name} PRIVATE -Wl,--strip-debug)
  endif()
  qzr_record_library(bench_${name} bench ${ARG_DEPENDS})
endfunction()

# qzr_fuzz_target(<name> <file.cc> LINK <libs...>) -> fuzz_<name>
#
# A libFuzzer target from one file beside the parser it tests, linked with the libraries it needs. It is
# built where the whole tree is compiled by clang with the fuzzer's coverage and the sanitizers (QZR_FUZZ,
# the clang-asan preset), so that coverage and sanitizers see the parsers themselves. The test
# Fuzz.<name> (labels peer and fuzz) runs it for QZR_FUZZ_SECONDS on a corpus in the build folder;
# scripts/fuzz runs one longer. With QZR_FUZZ_SEEDS=<folder> a target first writes its seed files
# there, made by our own writers. The target is recorded for the layer test in every build.
function(qzr_fuzz_target name source)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  set(file ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
  qzr_record_library(fuzz_${name} ${rel} ${ARG_LINK})
  if(NOT QZR_FUZZ)
    return()
  endif()
  add_executable(fuzz_${name} ${file})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LINK})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(fuzz_${name} PRIVATE QZR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(qzr_fuzzers fuzz_${name})
  add_test(NAME Fuzz.${name}
           COMMAND ${PROJECT_SOURCE_DIR}/cmake/run_fuzzer.sh $<TARGET_FILE:fuzz_${name}>
                   ${CMAKE_BINARY_DIR}/fuzz/${name} ${QZR_FUZZ_SECONDS})
  math(EXPR timeout "${QZR_FUZZ_SECONDS} * 3 + 120")
  set_tests_properties(Fuzz.${name} PROPERTIES LABELS "peer;fuzz" TIMEOUT ${timeout})
endfunction()
