// Runs the demo scene in a window for a number of frames and writes a screenshot of the last one:
//   render_demo_shot OUT.png [frames] [width height] [frame seconds] [eye x y z  target x y z]
// Used to look at the renderer's output; the screenshot test checks the same picture automatically.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DemoWorld.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [frames] [width height] [frame seconds]\n", argv[0]);
    return 2;
  }
  const int frames = argc > 2 ? std::atoi(argv[2]) : 60;
  const glm::ivec2 size =
      argc > 4 ? glm::ivec2(std::atoi(argv[3]), std::atoi(argv[4])) : glm::ivec2(1280, 720);
  rendertest::DemoWorld demo(true, size);
  if (!demo.render->windowed()) return 1;
  const float dt = argc > 5 ? static_cast<float>(std::atof(argv[5])) : 1.0f / 60.0f;
  demo.frames(frames, dt);
  if (argc > 11) {
    // A fixed viewpoint instead of the demo's swinging camera, for close looks.
    platform::GameObject* eye = demo.world.find("Main Camera");
    platform::GameObject* director = demo.world.find("DemoDirector");
    if (director) director->setActive(false);
    eye->transform().setPosition({std::atof(argv[6]), std::atof(argv[7]), std::atof(argv[8])});
    eye->transform().lookAt({std::atof(argv[9]), std::atof(argv[10]), std::atof(argv[11])});
    demo.frames(2, dt);
  }
  return demo.render->saveScreenshot(argv[1]) ? 0 : 1;
}
