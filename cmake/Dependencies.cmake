# Every library comes from Debian's packages (scripts/deps installs them); nothing is downloaded. Each is
# found through its own CMake package or one of the Find modules beside this file, which also work on
# other distributions; ImGui and stb are built from third_party/.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
find_package(PkgConfig)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 REQUIRED)
find_package(glm REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(pugixml REQUIRED)
find_package(Bullet REQUIRED)
# 2.0.14 brings SDL_OpenURL and the virtual joystick the gamepad tests drive.
find_package(SDL2 2.0.14 REQUIRED)
find_package(Epoxy REQUIRED)
if(PG_TESTS)
  find_package(GTest REQUIRED)
endif()
if(PG_BENCH)
  find_package(benchmark REQUIRED)
endif()
