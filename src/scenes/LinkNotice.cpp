/*
 * Builds a hidden card and puts a script on its parent that receives the link messages while it is
 * enabled. A message sets the text, shows the card and notes the real time; update() hides the
 * card when its time is up. The script sits on the parent because the card itself is inactive
 * between messages.
 */
#include "scenes/LinkNotice.hpp"

#include <string>

#include "platform/os/Os.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "uikit/Kit.hpp"

namespace scenes {
namespace {

using namespace platform;

// Where the notice goes: a pill under the top bar, its text inset from the ends.
constexpr uikit::Place kNotice{{0.5f, 1.0f}, {0.0f, -150.0f}, {560.0f, 64.0f}};
constexpr uikit::Place kText = uikit::centred({520.0f, 56.0f});

class LinkNoticeCard : public Behaviour {
 public:
  Ref<GameObject> card;
  Ref<ui::Label> label;

  void onEnable() override {
    // The handler holds a Ref and resolves it at each message, so one that arrives after the
    // script is gone does nothing.
    const auto self = gameObject().getRef<LinkNoticeCard>();
    os::setLinkNotice([self](std::string_view message) {
      if (LinkNoticeCard* notice = self.get()) notice->show(message);
    });
  }
  void onDisable() override { os::setLinkNotice({}); }

  void show(std::string_view message) {
    if (ui::Label* l = label.get()) l->text = std::string(message);
    if (GameObject* c = card.get()) c->setActive(true);
    // A message that arrives while another shows replaces it and restarts the wait.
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
  GameObject& notice = uikit::rect(world, canvas, "LinkNotice", kNotice);
  // Half the height, 64 / 2 = 32, as the corner radius rounds the ends fully.
  ui::Image& image = uikit::card(world, notice, "LinkNoticeCard", uikit::centred(kNotice.size),
                                 uikit::theme::kHud, kNotice.size.y / 2);
  image.raycastTarget = false;
  GameObject& card = image.gameObject();
  auto& label = uikit::plainLabel(world, card, "LinkNoticeText", kText, "", uikit::theme::kFontBody,
                                  uikit::theme::kTextAccent);
  card.setActive(false);
  auto& script = notice.addComponent<LinkNoticeCard>();
  script.card = card.ref();
  script.label = refOf(label);
  return notice;
}

}  // namespace scenes
