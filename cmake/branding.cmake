# The programs' names, icon, version block and manifest.
#
# Without TANDEM_NAME the build makes tandemw.exe with our icon and version
# block, and tandem.exe with neither. With TANDEM_NAME both programs carry the
# application's name, icon and version block: the windowed one is
# <name>.exe, since that is the program users start, and the console one
# <name>c.exe; or, for a command-line tool (TANDEM_NAMED_PROGRAM console),
# the console one <name>.exe and the windowed one <name>w.exe. build.sh
# --name and --console-name set these variables (README, "Your own name,
# icon and version").
set(TANDEM_NAME "" CACHE STRING "Application name: the windowed program becomes <name>.exe, the console one <name>c.exe")
set(TANDEM_NAMED_PROGRAM "" CACHE STRING "The program of a named build that carries the name alone: windowed (when empty) or console")
set(TANDEM_ICON "" CACHE FILEPATH "Icon (.ico) of a named build; the tandem icon when empty")
set(TANDEM_DESCRIPTION "" CACHE STRING "File description of a named build; the name when empty")
set(TANDEM_PRODUCT "" CACHE STRING "Product name of a named build; the name when empty")
set(TANDEM_COMPANY "" CACHE STRING "Company name of a named build; no CompanyName entry when empty")
set(TANDEM_COPYRIGHT "" CACHE STRING "Copyright notice of a named build")
set(TANDEM_VERSION "" CACHE STRING "Version of a named build: MAJOR.MINOR[.PATCH[.BUILD]][-SUFFIX]; 1.0 when empty")

set(_tandem_brand_options TANDEM_ICON TANDEM_DESCRIPTION TANDEM_PRODUCT TANDEM_COMPANY TANDEM_COPYRIGHT
    TANDEM_VERSION TANDEM_NAMED_PROGRAM)

# A version is MAJOR.MINOR[.PATCH[.BUILD]][-SUFFIX], as Java projects write
# theirs (2.1.0-SNAPSHOT, 2.1.0-beta.3). The ProductVersion string says all
# of it; the FileVersion string and the fixed part that Windows compares take
# the numbers, the fixed part as four 16-bit numbers, missing ones 0.
# build.sh checks the same before it builds, in one line.
function(_tandem_fixed_version out numbers text)
    if(NOT text MATCHES "^([0-9]+\\.[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?)(-[0-9A-Za-z.+-]+)?$")
        message(FATAL_ERROR "TANDEM_VERSION \"${text}\": write MAJOR.MINOR[.PATCH[.BUILD]][-SUFFIX], as 2.1.0 or 2.1.0-beta.3")
    endif()
    set(${numbers} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    string(REPLACE "." ";" parts "${CMAKE_MATCH_1}")
    list(LENGTH parts count)
    while(count LESS 4)
        list(APPEND parts 0)
        math(EXPR count "${count} + 1")
    endwhile()
    set(fixed "")
    foreach(part IN LISTS parts)
        string(REGEX REPLACE "^0+([0-9])" "\\1" part "${part}")
        string(LENGTH "${part}" digits)
        if(digits GREATER 5 OR part GREATER 65535)
            message(FATAL_ERROR "TANDEM_VERSION \"${text}\": each number must be at most 65535")
        endif()
        list(APPEND fixed "${part}")
    endforeach()
    string(REPLACE ";" ", " fixed "${fixed}")
    set(${out} "${fixed}" PARENT_SCOPE)
endfunction()

# A string of the resource script: windres reads "" as a quote and \ as the
# start of an escape.
function(_tandem_rc_string out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\"\"" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text for an XML attribute or element of the manifest.
function(_tandem_xml_text out text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REPLACE "\"" "&quot;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A C string literal of the text's UTF-8 bytes, every one escaped, so that no
# quote, backslash or character outside ASCII depends on how the compile
# command is quoted. The programs convert it for the system at run time.
function(_tandem_c_string out text)
    string(HEX "${text}" hex)
    string(REGEX REPLACE "(..)" "\\\\x\\1" hex "${hex}")
    set(${out} "\"${hex}\"" PARENT_SCOPE)
endfunction()

if(TANDEM_NAME STREQUAL "")
    foreach(option IN LISTS _tandem_brand_options)
        if(NOT "${${option}}" STREQUAL "")
            message(FATAL_ERROR "${option} is set, but TANDEM_NAME is not: a build under our own name keeps our icon and version block")
        endif()
    endforeach()
else()
    # The name becomes a file name on Windows; ';' would split it in CMake.
    if(TANDEM_NAME MATCHES "[<>:\"/\\|?*;\t\r\n]"
            OR TANDEM_NAME MATCHES "[ .]$" OR TANDEM_NAME MATCHES "^[ .]")
        message(FATAL_ERROR "TANDEM_NAME \"${TANDEM_NAME}\" is no file name: leave out < > : \" / \\ | ? * ; tabs and line breaks, and do not start or end it with a space or a dot")
    endif()
    foreach(option IN LISTS _tandem_brand_options)
        if("${${option}}" MATCHES "[\t\r\n]")
            message(FATAL_ERROR "${option} holds a line break or a tab")
        endif()
    endforeach()
    if(NOT TANDEM_ICON STREQUAL "")
        if(NOT EXISTS "${TANDEM_ICON}" OR IS_DIRECTORY "${TANDEM_ICON}")
            message(FATAL_ERROR "TANDEM_ICON \"${TANDEM_ICON}\": no such file")
        endif()
        # An icon file starts with reserved 0, type 1 and a count of images.
        file(READ "${TANDEM_ICON}" _header LIMIT 6 HEX)
        if(NOT _header MATCHES "^00000100" OR _header MATCHES "0000$")
            message(FATAL_ERROR "TANDEM_ICON \"${TANDEM_ICON}\" is no icon (.ico) file")
        endif()
    endif()
    if(NOT TANDEM_VERSION STREQUAL "")
        _tandem_fixed_version(_tandem_fixed _tandem_numbers "${TANDEM_VERSION}")
    endif()
    if(NOT TANDEM_NAMED_PROGRAM MATCHES "^(|windowed|console)$")
        message(FATAL_ERROR "TANDEM_NAMED_PROGRAM \"${TANDEM_NAMED_PROGRAM}\": write windowed or console")
    endif()
    # The description of the manifest, the version block and the boxes' titles.
    set(_tandem_description "${TANDEM_DESCRIPTION}")
    if(_tandem_description STREQUAL "")
        set(_tandem_description "${TANDEM_NAME}")
    endif()
endif()

# Adds the resources of one program (console or windowed) to its target and
# gives it the application's name in a named build.
function(tandem_program_resources target kind)
    set(binary ${CMAKE_CURRENT_BINARY_DIR})
    # The manifest names the image's own architecture: an x86 identity does
    # not fit a 64-bit process.
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(TANDEM_MANIFEST_ARCH X86)
    else()
        set(TANDEM_MANIFEST_ARCH amd64)
    endif()
    # The program that carries the name alone, and the other one's suffix.
    if(kind STREQUAL "windowed")
        set(program tandemw)
        set(suffix "")
        if(TANDEM_NAMED_PROGRAM STREQUAL "console")
            set(suffix w)
        endif()
    else()
        set(program tandem)
        set(suffix "")
        if(NOT TANDEM_NAMED_PROGRAM STREQUAL "console")
            set(suffix c)
        endif()
    endif()
    # The manifest names and describes the product: ours, or the
    # application of a named build. An assembly name is safest in ASCII
    # letters, digits, '-' and '.', which join the words of the name.
    if(TANDEM_NAME STREQUAL "")
        set(TANDEM_MANIFEST_NAME "Tandem.Launcher.${program}")
        set(TANDEM_MANIFEST_DESCRIPTION "${program}: starts a Java application")
    else()
        string(REGEX REPLACE "[^A-Za-z0-9-]+" "." TANDEM_MANIFEST_NAME "${TANDEM_NAME}")
        string(REGEX REPLACE "^[.]+|[.]+$" "" TANDEM_MANIFEST_NAME "${TANDEM_MANIFEST_NAME}")
        if(TANDEM_MANIFEST_NAME STREQUAL "")
            set(TANDEM_MANIFEST_NAME "Application")
        endif()
        _tandem_xml_text(TANDEM_MANIFEST_DESCRIPTION "${_tandem_description}")
    endif()
    # Every byte of the manifest ships in every application: the template is
    # written readably and joined into one line here.
    file(READ ${PROJECT_SOURCE_DIR}/cmake/program.manifest.in manifest)
    string(REGEX REPLACE "\n *" "" manifest "${manifest}")
    # The console program shows no controls: it needs no Common Controls 6,
    # which the windowed program's error boxes take their look from. Nor
    # does its manifest need the XML declaration (UTF-8 is the default) or
    # an identity of its own (an application's manifest may go without):
    # leaving them out keeps its resources in two file blocks, not three.
    if(NOT kind STREQUAL "windowed")
        string(REGEX REPLACE "<dependency>.*</dependency>" "" manifest "${manifest}")
        string(REGEX REPLACE "^<[?]xml[^>]*>" "" manifest "${manifest}")
        string(REGEX REPLACE "<assemblyIdentity [^>]*/>" "" manifest "${manifest}")
    endif()
    string(CONFIGURE "${manifest}" manifest @ONLY)
    file(WRITE ${binary}/program.manifest.new "${manifest}")
    configure_file(${binary}/program.manifest.new ${binary}/program.manifest COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/program.manifest.in)

    set(icon ${PROJECT_SOURCE_DIR}/windowed/tandemw.ico)
    if(TANDEM_NAME STREQUAL "")
        # Our own name: the windowed program's icon and version block as
        # they have always been, and neither for the console program.
        if(kind STREQUAL "windowed")
            set(TANDEM_RC_ICON 1)
        else()
            set(TANDEM_RC_ICON 0)
        endif()
        set(TANDEM_RC_VERSION_BLOCK ${TANDEM_RC_ICON})
        set(TANDEM_RC_COMPANY "")
        set(TANDEM_RC_DESCRIPTION "tandemw Application")
        set(TANDEM_RC_PRODUCT " tandemw Application")
        set(TANDEM_RC_COPYRIGHT "Copyright (C) the tandem authors")
        set(TANDEM_RC_FIXED_VERSION "10000, 10000, 10000, 10000")
        set(TANDEM_RC_VERSION "${TANDEM_RC_FIXED_VERSION}")
        set(TANDEM_RC_FILE_VERSION "${TANDEM_RC_VERSION}")
        set(base ${program})
    else()
        set(base "${TANDEM_NAME}${suffix}")
        set_target_properties(${target} PROPERTIES OUTPUT_NAME "${base}")
        if(NOT TANDEM_ICON STREQUAL "")
            set(icon "${TANDEM_ICON}")
        endif()
        set(TANDEM_RC_ICON 1)
        set(TANDEM_RC_VERSION_BLOCK 1)
        set(version "${TANDEM_VERSION}")
        if(version STREQUAL "")
            set(version 1.0)
        endif()
        _tandem_fixed_version(TANDEM_RC_FIXED_VERSION numbers "${version}")
        _tandem_rc_string(TANDEM_RC_FILE_VERSION "${numbers}")
        _tandem_rc_string(TANDEM_RC_VERSION "${version}")
        set(product "${TANDEM_PRODUCT}")
        if(product STREQUAL "")
            set(product "${TANDEM_NAME}")
        endif()
        _tandem_rc_string(TANDEM_RC_DESCRIPTION "${_tandem_description}")
        _tandem_rc_string(TANDEM_RC_PRODUCT "${product}")
        _tandem_rc_string(TANDEM_RC_COMPANY "${TANDEM_COMPANY}")
        _tandem_rc_string(TANDEM_RC_COPYRIGHT "${TANDEM_COPYRIGHT}")
        # The windowed program titles its error boxes with the application's
        # description. The program with the suffix reads NAME.ini, the other
        # program's settings, when it has no settings file of its own
        # (NAMEc.ini, or NAMEw.ini), so that an application ships one
        # settings file for both.
        if(kind STREQUAL "windowed")
            _tandem_c_string(title "${_tandem_description}")
            target_compile_definitions(${target} PRIVATE "TANDEM_BOX_TITLE=${title}")
        endif()
        if(NOT suffix STREQUAL "")
            _tandem_c_string(settings "${TANDEM_NAME}")
            target_compile_definitions(${target} PRIVATE "TANDEM_SETTINGS_NAME=${settings}")
        endif()
    endif()
    if(TANDEM_RC_COMPANY STREQUAL "")
        set(TANDEM_RC_HAS_COMPANY 0)
    else()
        set(TANDEM_RC_HAS_COMPANY 1)
    endif()
    _tandem_rc_string(TANDEM_RC_INTERNAL_NAME "${base}")
    _tandem_rc_string(TANDEM_RC_FILE_NAME "${base}.exe")

    set(depends ${binary}/program.manifest)
    if(TANDEM_RC_ICON)
        configure_file("${icon}" ${binary}/program.ico COPYONLY)
        list(APPEND depends ${binary}/program.ico)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${binary}/program.rc @ONLY)
    target_sources(${target} PRIVATE ${binary}/program.rc)
    set_source_files_properties(${binary}/program.rc PROPERTIES OBJECT_DEPENDS "${depends}")
    # windres finds the icon and the manifest beside the script.
    target_include_directories(${target} PRIVATE ${binary})
endfunction()
