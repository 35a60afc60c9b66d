# SPDX-License-Identifier: MIT
#
# What a Windows binary carries besides its code: a version resource made
# from the project's version (file and product version, name, licence) and,
# for a program, its application manifest; and for the DLL an MSVC-style
# import library of its exports, so that MSVC links the C interface.
enable_language(RC)

# textdes_windows_resources(TARGET DESCRIPTION [MANIFEST])
function(textdes_windows_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "MANIFEST" "" "")
  get_target_property(name ${target} OUTPUT_NAME)
  get_target_property(type ${target} TYPE)
  set(TEXTDES_RC_NAME "${name}")
  set(TEXTDES_RC_DESCRIPTION "${description}")
  set(TEXTDES_RC_VERSION "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(TEXTDES_RC_DOTTED "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(TEXTDES_RC_MANIFEST "")
  if(type STREQUAL "SHARED_LIBRARY")
    set(TEXTDES_RC_FILENAME "${name}.dll")
    set(TEXTDES_RC_FILETYPE VFT_DLL)
  else()
    set(TEXTDES_RC_FILENAME "${name}.exe")
    set(TEXTDES_RC_FILETYPE VFT_APP)
    # The PE header's image version. A DLL has it from VERSION, which on a
    # program also renames the file (textdes.exe-0.1); CMake links a program
    # with an image version of 0.0 after the link options, so this goes
    # among the libraries, which come last.
    target_link_libraries(${target} PRIVATE
      "-Wl,--major-image-version,${PROJECT_VERSION_MAJOR},--minor-image-version,${PROJECT_VERSION_MINOR}")
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
  if(arg_MANIFEST)
    configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/textdes.manifest.in" "${dir}/${name}.manifest" @ONLY)
    # 1 is CREATEPROCESS_MANIFEST_RESOURCE_ID, 24 RT_MANIFEST.
    set(TEXTDES_RC_MANIFEST "1 24 \"${dir}/${name}.manifest\"")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/version.rc.in" "${dir}/${name}.rc" @ONLY)
  target_sources(${target} PRIVATE "${dir}/${name}.rc")
endfunction()

# textdes_msvc_import_library(TARGET): TARGET's DLL linked with its exports
# written out as a .def, and from that the import library <name>.lib beside
# MinGW's lib<name>.dll.a. llvm-dlltool writes one in MSVC's short import
# format; GNU dlltool's long format, which link.exe also reads, stands in.
function(textdes_msvc_import_library target)
  find_program(TEXTDES_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 x86_64-w64-mingw32-dlltool REQUIRED)
  get_target_property(name ${target} OUTPUT_NAME)
  set(def "$<TARGET_LINKER_FILE_DIR:${target}>/${name}.def")
  set(lib "$<TARGET_LINKER_FILE_DIR:${target}>/${name}.lib")
  target_link_options(${target} PRIVATE "LINKER:--output-def,${def}")
  if(TEXTDES_DLLTOOL MATCHES "llvm-dlltool")
    set(machine -m i386:x86-64)
  else()
    set(machine -m i386:x86-64 --no-leading-underscore)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${TEXTDES_DLLTOOL}" ${machine} -d "${def}" -D "$<TARGET_FILE_NAME:${target}>" -l "${lib}"
    COMMENT "Making the MSVC import library ${name}.lib"
    VERBATIM)
  set_property(TARGET ${target} PROPERTY TEXTDES_MSVC_IMPORT_LIBRARY "${lib}")
endfunction()
