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
target_link_libraries(quillmere_art PUBLIC quillmere_formats quillmere_world)
target_link_libraries(quillmere-make-data PRIVATE quillmere_art)

if(NOT QUILLMERE_TESTS)
  return()
endif()

# The world art's own checks, run on the real assets: tile numbers, files and solid flags, the sea that
# keeps the hero on the island, the start cell, the hero's margins and the roofs over the houses.
find_package(GTest REQUIRED)
include(GoogleTest)
add_executable(quillmere_art_test ${CMAKE_CURRENT_LIST_DIR}/art_test.cpp)
target_link_libraries(quillmere_art_test PRIVATE quillmere_art GTest::gtest_main)
target_compile_definitions(quillmere_art_test PRIVATE QUILLMERE_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
gtest_discover_tests(quillmere_art_test)
