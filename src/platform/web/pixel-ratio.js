// The pixel ratio SDL sizes the canvas's drawing buffer at: the screen's own (devicePixelRatio), or the
// lower one the game asks for (Module.pixelRatioCap, set by platform::Window::SetPixelRatio) when its
// frames do not keep to their budget at the screen's.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Module.pixelRatioCap > 0 ? Math.min(ratio, Module.pixelRatioCap) : ratio;
  }
});
