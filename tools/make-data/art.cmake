# The world art (tiles, hero, map) built into the data maker; included right after its executable.
set(quillmere_art_sources
  ${CMAKE_CURRENT_LIST_DIR}/art_drawn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art_ground.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art_hero.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art_house.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art_things.cpp
  ${CMAKE_CURRENT_LIST_DIR}/art_world.cpp
)
add_library(quillmere_art STATIC ${quillmere_art_sources})
quillmere_layer_includes(quillmere_art tools/make-data)
target_link_libraries(quillmere_art PUBLIC quillmere_tool_common quillmere_world)
target_link_libraries(quillmere-make-data PRIVATE quillmere_art)

