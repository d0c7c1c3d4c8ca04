// The embedded typeface and the drawn icons.
#include "ZenkEditorData.h"

#include "guitest.h"

// Checks fonts and icons by how they relate to one another, so no exact width or pixel is written
// down. A font must resolve to the very typeface object handed out for its style, and the icons of
// both groups are gathered into one list and compared pair by pair.
TEST(ZenkEditorData, TextIsMeasuredWithTheEmbeddedTypeface) {
  for (bool italic : {false, true}) {
    juce::Font font = ZenkEditorData::editorFont(10.0f, italic);
    EXPECT_EQ(font.getTypefacePtr(), ZenkEditorData::editorTypeface(italic)) << italic;
    EXPECT_TRUE(font.getTypefaceName().startsWith("DejaVu Sans")) << font.getTypefaceName();
    EXPECT_GT(font.getStringWidthFloat("0.25 ms"), 0.0f);
  }
  RecordingListener l;
  EditorContainer ec(&l);
  EXPECT_GT(ec.getContainerTextWidth("wide text", ec.font), ec.getContainerTextWidth("w", ec.font));
}

TEST(ZenkEditorData, EveryRoleHasItsOwnIcon) {
  std::vector<juce::Image> icons;
  // Both loops step through enumerator values, so the first and last named here must bound a run
  // without gaps.
  for (int tool = EditorContainer::edit; tool <= EditorContainer::region; ++tool)
    icons.push_back(ZenkEditorData::toolIcon(tool, false));
  for (int kind = EditorContainer::bpf; kind <= EditorContainer::wave; ++kind)
    icons.push_back(ZenkEditorData::interfaceIcon(kind, false));
  auto same = [](const juce::Image &a, const juce::Image &b) {
    for (int y = 0; y < a.getHeight(); ++y)
      for (int x = 0; x < a.getWidth(); ++x)
        if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) return false;
    return true;
  };
  for (size_t i = 0; i < icons.size(); ++i) {
    // An image without pixels gives same() nothing to compare and would count as equal, so a
    // missing icon stops the test here.
    ASSERT_TRUE(icons[i].isValid());
    for (size_t j = i + 1; j < icons.size(); ++j) EXPECT_FALSE(same(icons[i], icons[j])) << i << " and " << j;
  }
  EXPECT_FALSE(same(ZenkEditorData::toolIcon(EditorContainer::edit, false),
                    ZenkEditorData::toolIcon(EditorContainer::edit, true)))
      << "vertical drawing";
}
