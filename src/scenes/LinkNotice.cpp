#include "scenes/LinkNotice.hpp"

#include <string>

#include "platform/os/Os.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "scenes/SceneBuilding.hpp"

namespace scenes {
namespace {

using namespace platform;

class LinkNoticeCard : public Behaviour {
 public:
  Ref<GameObject> card;
  Ref<ui::Label> label;

  void onEnable() override {
    const auto self = gameObject().getRef<LinkNoticeCard>();
    os::setLinkNotice([self](std::string_view message) {
      if (LinkNoticeCard* notice = self.get()) notice->show(message);
    });
  }
  void onDisable() override { os::setLinkNotice({}); }

  void show(std::string_view message) {
    if (ui::Label* l = label.get()) l->text = std::string(message);
    if (GameObject* c = card.get()) c->setActive(true);
    shownAt_ = time().realtimeSinceStartup;
    showing_ = true;
  }

  void update() override {
    if (!showing_ || time().realtimeSinceStartup - shownAt_ < kLinkNoticeSeconds) return;
    showing_ = false;
    if (GameObject* c = card.get()) c->setActive(false);
  }

 private:
  bool showing_ = false;
  double shownAt_ = 0.0;
};

}  // namespace

GameObject& buildLinkNotice(World& world, GameObject& canvas) {
  GameObject& notice =
      building::rect(world, canvas, "LinkNotice", {0.5f, 1.0f}, {0.0f, -150.0f}, {560.0f, 64.0f});
  GameObject& card =
      building::rect(world, notice, "LinkNoticeCard", {0.5f, 0.5f}, {0.0f, 0.0f}, {560.0f, 64.0f});
  auto& image = card.addComponent<ui::Image>();
  image.color = {0.05f, 0.06f, 0.09f, 0.92f};
  image.cornerRadius = 32.0f;
  image.raycastTarget = false;
  auto& label = building::plainLabel(world, card, "LinkNoticeText", {0.5f, 0.5f}, {0.0f, 0.0f},
                                     {520.0f, 56.0f}, "", 22.0f, {1.0f, 0.86f, 0.5f, 1.0f});
  card.setActive(false);
  auto& script = notice.addComponent<LinkNoticeCard>();
  script.card = card.ref();
  script.label = refOf(label);
  return notice;
}

}  // namespace scenes
