# The subsystems, in the one order their dependencies may point: each may use only those
# listed before it, as its QUENDRA_USES_<name> says. core/, platform/ and app/ each hold
# one folder per subsystem they have a part of, built as a static library
# quendra_<layer>_<name>; a layer's subsystem also uses its own part in the layers below.
# tests/CheckIncludeDirections.cmake holds every source to this table.
set(QUENDRA_SUBSYSTEMS base configuration widgets speech meeting security updates browser application)
set(QUENDRA_LAYERS core platform app)

set(QUENDRA_USES_base "")
set(QUENDRA_USES_configuration base)
set(QUENDRA_USES_widgets base configuration)
set(QUENDRA_USES_speech base configuration)
set(QUENDRA_USES_meeting base configuration widgets speech)
set(QUENDRA_USES_security base configuration widgets)
set(QUENDRA_USES_updates base configuration widgets)
set(QUENDRA_USES_browser base configuration widgets speech meeting security updates)
set(QUENDRA_USES_application ${QUENDRA_SUBSYSTEMS})
list(REMOVE_ITEM QUENDRA_USES_application application)

# quendra_subsystem(<layer> <name> [LINK <libraries>...]): the static library of one
# subsystem's folder, linked to the parts it may use and to the libraries it names.
function(quendra_subsystem layer name)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "LINK")
  set(target quendra_${layer}_${name})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${layer}/${name}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  list(FIND QUENDRA_LAYERS ${layer} rank)
  foreach(used IN LISTS QUENDRA_USES_${name} ITEMS ${name})
    foreach(lower IN LISTS QUENDRA_LAYERS)
      list(FIND QUENDRA_LAYERS ${lower} lower_rank)
      if(lower_rank LESS_EQUAL rank AND TARGET quendra_${lower}_${used} AND NOT "${lower}_${used}" STREQUAL "${layer}_${name}")
        target_link_libraries(${target} PUBLIC quendra_${lower}_${used})
      endif()
    endforeach()
  endforeach()
  if(ARG_LINK)
    target_link_libraries(${target} ${ARG_LINK})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUENDRA_${layer}_TARGETS ${target})
endfunction()

# quendra_layer(<layer> [<layer below>]): one target for the whole layer and those below
# it, for programs and tests that use all of it.
function(quendra_layer layer)
  get_property(targets GLOBAL PROPERTY QUENDRA_${layer}_TARGETS)
  add_library(quendra_${layer} INTERFACE)
  target_link_libraries(quendra_${layer} INTERFACE ${targets} ${ARGN})
endfunction()
