# Resolves the capability file into the grant table compiled into the program:
# every "plugin:allow-command" (and the named sets they use) becomes one grant
# of "plugin:{plugin}|{command}" per capability, sorted by identifier.
# In: GRANTS_JSON (the capability file), GRANTS_OUT (the C++ file to write).

file(READ "${GRANTS_JSON}" _doc)

# Appends the grants or denials that one permission yields to _allow/_deny,
# each entry "identifier;capability index".
function(_resolve_permission permission index)
  string(JSON _set_length ERROR_VARIABLE _no_set LENGTH "${_doc}" sets "${permission}")
  if(NOT _no_set)
    math(EXPR _last "${_set_length} - 1")
    foreach(i RANGE ${_last})
      string(JSON _member GET "${_doc}" sets "${permission}" ${i})
      _resolve_permission("${_member}" ${index})
    endforeach()
    set(_allow "${_allow}" PARENT_SCOPE)
    set(_deny "${_deny}" PARENT_SCOPE)
    return()
  endif()
  if(NOT permission MATCHES "^(core:)?([a-z][a-z-]*):(allow|deny)-([a-z][a-z-]*)$")
    message(FATAL_ERROR "unknown permission ${permission}")
  endif()
  set(_plugin "${CMAKE_MATCH_2}")
  set(_kind "${CMAKE_MATCH_3}")
  string(REPLACE "-" "_" _command "${CMAKE_MATCH_4}")
  set(_entry "plugin:${_plugin}|${_command}@${index}")
  if(_kind STREQUAL "allow")
    list(APPEND _allow "${_entry}")
  else()
    list(APPEND _deny "${_entry}")
  endif()
  set(_allow "${_allow}" PARENT_SCOPE)
  set(_deny "${_deny}" PARENT_SCOPE)
endfunction()

function(_patterns index member out)
  string(JSON _n LENGTH "${_doc}" capabilities ${index} ${member})
  set(_text "")
  if(_n GREATER 0)
    math(EXPR _last "${_n} - 1")
    foreach(i RANGE ${_last})
      string(JSON _p GET "${_doc}" capabilities ${index} ${member} ${i})
      string(APPEND _text "\"${_p}\", ")
    endforeach()
  endif()
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()

set(_allow "")
set(_deny "")
set(_arrays "")
string(JSON _capabilities LENGTH "${_doc}" capabilities)
math(EXPR _last_capability "${_capabilities} - 1")
foreach(c RANGE ${_last_capability})
  _patterns(${c} windows _windows)
  _patterns(${c} webviews _webviews)
  string(JSON _local GET "${_doc}" capabilities ${c} local)
  if(_local)
    set(_local_${c} "true")
  else()
    set(_local_${c} "false")
  endif()
  set(_has_webviews_${c} "")
  string(APPEND _arrays "constexpr std::string_view windows_${c}[] = {${_windows}};\n")
  if(_webviews)
    string(APPEND _arrays "constexpr std::string_view webviews_${c}[] = {${_webviews}};\n")
    set(_has_webviews_${c} "webviews_${c}")
  else()
    set(_has_webviews_${c} "{}")
  endif()
  string(JSON _n LENGTH "${_doc}" capabilities ${c} permissions)
  math(EXPR _last "${_n} - 1")
  foreach(i RANGE ${_last})
    string(JSON _permission GET "${_doc}" capabilities ${c} permissions ${i})
    _resolve_permission("${_permission}" ${c})
  endforeach()
endforeach()

function(_rows entries out)
  list(SORT entries)
  set(_text "")
  foreach(_entry IN LISTS entries)
    string(REGEX MATCH "^(.*)@([0-9]+)$" _ "${_entry}")
    set(_id "${CMAKE_MATCH_1}")
    set(c "${CMAKE_MATCH_2}")
    string(APPEND _text "    {\"${_id}\", {${_local_${c}}, windows_${c}, ${_has_webviews_${c}}}},\n")
  endforeach()
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()
_rows("${_allow}" _allow_rows)
_rows("${_deny}" _deny_rows)

function(_scope kind out)
  string(JSON _n LENGTH "${_doc}" scopes opener ${kind})
  set(_text "")
  if(_n GREATER 0)
    math(EXPR _last "${_n} - 1")
    foreach(i RANGE ${_last})
      string(JSON _url GET "${_doc}" scopes opener ${kind} ${i} url)
      string(APPEND _text "\"${_url}\", ")
    endforeach()
  endif()
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()
_scope(allow _opener_allow)
_scope(deny _opener_deny)

macro(_array_or_empty name content out)
  if("${content}" STREQUAL "")
    set(${out} "{}")
  else()
    string(APPEND _arrays "constexpr ${name}[] = {\n${content}};\n")
    string(REGEX MATCH "[a-z_]+$" ${out} "${name}")
  endif()
endmacro()
_array_or_empty("grant_row allowed" "${_allow_rows}" _allowed_ref)
_array_or_empty("grant_row denied" "${_deny_rows}" _denied_ref)
_array_or_empty("std::string_view opener_allow" "${_opener_allow}" _opener_allow_ref)
_array_or_empty("std::string_view opener_deny" "${_opener_deny}" _opener_deny_ref)

file(WRITE "${GRANTS_OUT}.tmp" "// Generated from capabilities.json. Do not edit.
#include \"shell/core/grants.hpp\"

namespace shell {
namespace {

${_arrays}
}  // namespace

const grant_table& resolved_grants() {
  static const grant_table table{${_allowed_ref}, ${_denied_ref}, {${_opener_allow_ref}, ${_opener_deny_ref}}};
  return table;
}

}  // namespace shell
")
file(COPY_FILE "${GRANTS_OUT}.tmp" "${GRANTS_OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${GRANTS_OUT}.tmp")
