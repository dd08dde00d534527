# The world art (tiles, hero, map) built into the data maker; included right after its executable.
target_sources(quillmere-make-data PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/art_world.cpp
)
