#pragma once
// Registers the UI's component kinds for layout files (Resources.hpp), with these properties (all
// optional; colours are [r, g, b] or [r, g, b, a] in 0..1, vectors [x, y]):
//   "Canvas"        sortingOrder
//   "RectTransform" anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta
//   "Image"         enabled, color, raycastTarget, cornerRadius, preserveAspect
//   "Label"         enabled, text, fontSize, color, alignment ("upper left" .. "lower right"), wrap,
//                   shadowColor, raycastTarget
//   "Button"        enabled, interactable
//   "Slider"        enabled, min, max, value, wholeNumbers, interactable, drawn,
//                   direction ("left to right", "right to left", "bottom to top", "top to bottom")
//   "ColorPicker"   rect [x, y, width, height], fadeSeconds, color
// A property of the wrong type refuses the component (one error line, the component is skipped).
// Adds them to the world's ComponentKinds; call once, before the first layout.
namespace platform {
class World;
}

namespace platform::ui {

void registerUiKinds(World& world);

}  // namespace platform::ui
