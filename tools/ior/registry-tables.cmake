# The registry tables shipped as data (data/*.tsv) become tables of the
# walk's names (wire/names.cc includes them), made again when a table
# changes.
#
# ior_registry_table(NAME TSV TYPE...): each row of data/TSV that is not a
# '#' comment as "{v, v, ...}," in generated/NAME.inc, a TYPE per column:
# "u" an unsigned number as written (decimal or 0x hex), "s" a string.
function(ior_registry_table name tsv)
  set(path ${PROJECT_SOURCE_DIR}/data/${tsv})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(STRINGS ${path} lines)
  set(rows "")
  foreach(line ${lines})
    if(line MATCHES "^#")
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(LENGTH fields n)
    set(row "")
    set(i 0)
    foreach(type ${ARGN})
      set(v "")
      if(i LESS n)
        list(GET fields ${i} v)
      endif()
      if(type STREQUAL "u")
        if(NOT v MATCHES "^(0x[0-9a-fA-F]+|[0-9]+)$")
          message(FATAL_ERROR "data/${tsv}: \"${v}\" in column ${i} is not a number: ${line}")
        endif()
        string(APPEND row "${v}u, ")
      else()
        string(REPLACE "\\" "\\\\" v "${v}")
        string(REPLACE "\"" "\\\"" v "${v}")
        string(APPEND row "\"${v}\", ")
      endif()
      math(EXPR i "${i} + 1")
    endforeach()
    string(APPEND rows "    {${row}},\n")
  endforeach()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.inc.new
       "// Made from data/${tsv} by tools/ior/registry-tables.cmake.\n${rows}")
  configure_file(${CMAKE_CURRENT_BINARY_DIR}/${name}.inc.new ${CMAKE_CURRENT_BINARY_DIR}/generated/${name}.inc COPYONLY)
endfunction()

ior_registry_table(orb-types orb-types.tsv u u s s)
ior_registry_table(iop-tags iop-tags.tsv s u s)
ior_registry_table(policy-types policy-types.tsv u s)
ior_registry_table(association-options association-options.tsv u s)
ior_registry_table(csiv2 csiv2.tsv s u s)
