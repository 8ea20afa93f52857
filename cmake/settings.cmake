# Turns the build's settings file into a table compiled into the program.
set(ZEVA_SETTINGS_FILE "" CACHE FILEPATH "Settings file (NAME=value lines)")
if(NOT ZEVA_SETTINGS_FILE)
  if(EXISTS "${PROJECT_SOURCE_DIR}/settings/settings.env")
    set(ZEVA_SETTINGS_FILE "${PROJECT_SOURCE_DIR}/settings/settings.env")
  else()
    set(ZEVA_SETTINGS_FILE "${PROJECT_SOURCE_DIR}/settings/settings.example.env")
  endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZEVA_SETTINGS_FILE}")

file(STRINGS "${ZEVA_SETTINGS_FILE}" _lines)
set(_rows "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([A-Z][A-Z0-9_]*)=(.*)$")
    set(_name "${CMAKE_MATCH_1}")
    set(_value "${CMAKE_MATCH_2}")
    string(APPEND _rows "    {\"${_name}\", R\"zs(${_value})zs\"},\n")
    if(_name STREQUAL "COMPANY_NAME")
      set(ZEVA_COMPANY_NAME "${_value}")
    endif()
  endif()
endforeach()
configure_file("${PROJECT_SOURCE_DIR}/cmake/build_settings.cpp.in"
               "${PROJECT_BINARY_DIR}/generated/build_settings.cpp" @ONLY)

# The maker's name for the Windows version block, as a resource-script string
# (a quote is doubled there, a backslash escaped).
string(REPLACE "\\" "\\\\" _company "${ZEVA_COMPANY_NAME}")
string(REPLACE "\"" "\"\"" _company "${_company}")
set(ZEVA_COMPANY_NAME_RC "${_company}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/resource_settings.h.in"
               "${PROJECT_BINARY_DIR}/generated/resource_settings.h" @ONLY)
