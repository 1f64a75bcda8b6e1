// Linked into the page (emcc --js-library): the pixel ratio SDL sizes the canvas's backing store by.
// The canvas follows the device pixel ratio up to 2 drawable pixels a CSS pixel: a phone at 3 would
// otherwise draw 2.25 times the pixels of 2 for a picture the eye hardly tells apart, and every pixel
// of the 3D view costs the GPU its lighting and shadow. The CSS size still fills the screen; the
// browser scales the picture up.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2.0);
  },
});
