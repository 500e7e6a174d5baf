# Helpers shared by every folder's CMakeLists.txt.

# dvr_static_library(<name> [DIR <dir>] [FOLDERS <sub-folders...>] [LINK <libs...>])
# One static library from every .cpp/.c under the folder (recursively unless NONRECURSIVE); with
# FOLDERS, from the folder and each listed sub-folder, none of their own sub-folders.
function(dvr_static_library name)
  cmake_parse_arguments(ARG "NONRECURSIVE" "DIR" "LINK;EXCLUDE;FOLDERS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(ARG_FOLDERS)
    set(sources)
    foreach(folder IN ITEMS . LISTS ARG_FOLDERS)
      file(GLOB folder_sources CONFIGURE_DEPENDS ${ARG_DIR}/${folder}/*.cpp ${ARG_DIR}/${folder}/*.c)
      list(APPEND sources ${folder_sources})
    endforeach()
  elseif(ARG_NONRECURSIVE)
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  endif()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ARG_LINK)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  endif()
endfunction()

# dvr_test_suite(<name> LABEL <label> [DIR <dir>] [LINK <libs...>] [ENV <k=v...>] [QT_MAIN] [TIMEOUT <s>])
# One GoogleTest program from every .cpp under the folder, registered test by test.
# QT_MAIN: the program's main() holds a QApplication for the whole run (widget tests).
function(dvr_test_suite name)
  cmake_parse_arguments(ARG "QT_MAIN" "LABEL;DIR;TIMEOUT" "LINK;ENV" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # The sanitizers' defaults and suppressions are built into each test program of a sanitizer build.
  if(DVR_SANITIZE OR DVR_TSAN)
    list(APPEND sources ${DVR_SANITIZER_SOURCES})
  endif()
  add_executable(${name} ${sources})
  if(ARG_QT_MAIN)
    set(main_library test_qt_main)
  else()
    set(main_library GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest ${main_library} GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(environment ${ARG_ENV})
  if(DVR_SANITIZE)
    list(APPEND environment LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp)
  endif()
  # gtest_discover_tests splits every list it passes on, so an ENVIRONMENT property would keep only
  # its first entry; the tests (and their discovery) run under env with all of them instead.
  if(environment)
    find_program(DVR_ENV_PROGRAM env REQUIRED)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${DVR_ENV_PROGRAM} ${environment})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# dvr_embed_files(<target> HEADER <include> FUNCTION <qualified name> FILES <files...>)
# Compiles the files into the target: the function (declared in the header, which also brings in
# basekit/EmbeddedFile.h) answers their names and bytes.
function(dvr_embed_files target)
  cmake_parse_arguments(ARG "" "HEADER;FUNCTION" "FILES" ${ARGN})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.cpp)
  string(REPLACE ";" "|" files "${ARG_FILES}")
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DHEADER=${ARG_HEADER} -DFUNCTION=${ARG_FUNCTION}
                             -DFILES=${files} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
                     DEPENDS ${ARG_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
                     COMMENT "Embedding files into ${target}" VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

# dvr_programs_in(<dir> <variable>)
# The executables made under the folder and its subfolders.
function(dvr_programs_in dir variable)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    dvr_programs_in(${subfolder} more)
    list(APPEND found ${more})
  endforeach()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()
