// The range ruler.
#include "EditorRangeRuler.h"

#include "EditorContainer.h"
#include "EditorTabbedContainer.h"
#include "ZenkEditor.h"

// Paints a strip beside the views from the container's current layout, view positions and foremost
// index, keeping no copy of them. It registers for container changes here; being buffered to an
// image, it needs a repaint to show them, which `containerChanged` and `resized` request. In the
// juxtaposed layout the views get a slot each, otherwise one scale stands for the whole stack. The
// container is used unchecked throughout, so it must be non-null and outlive the ruler.
EditorRangeRuler::EditorRangeRuler(EditorContainer *container_) : container(container_) {
  setOpaque(false);
  setBufferedToImage(true);
  container->containerListeners.add(this);
}

EditorRangeRuler::~EditorRangeRuler() { container->containerListeners.removeAllInstancesOf(this); }

void EditorRangeRuler::containerChanged() { repaint(); }
void EditorRangeRuler::resized() { repaint(); }

void EditorRangeRuler::paint(juce::Graphics &g) {
  const juce::Colour bg = container->getBackgroundColor();
  g.fillAll(bg);
  const juce::Colour light = bg.brighter(0.4f).withAlpha(1.0f), lighter = bg.brighter(0.6f).withAlpha(1.0f),
                     dark = bg.darker(0.4f).withAlpha(1.0f);
  const bool vertical = container->isVertical();
  // A one-pixel line across the ruler at `at` along the views' axis (y, or x when vertical).
  auto line = [&](juce::Colour c, int at) {
    g.setColour(c);
    if (vertical)
      g.fillRect(at, 0, 1, getHeight());
    else
      g.fillRect(0, at, getWidth(), 1);
  };
  // A null view, or one without a valid image, draws nothing. The clip keeps an image larger than
  // its slot off the neighbours, and the saved state undoes clip and opacity afterwards.
  auto drawImage = [&](ZenkEditor *view, int at, int extent) {
    juce::Image *image = view ? view->getRangeRulerImage() : nullptr;
    if (!image || !image->isValid()) return;
    juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(1.0f);  // images are drawn at the context's opacity
    if (vertical) {
      g.reduceClipRegion(at, 0, extent, getHeight());
      g.drawImageAt(*image, at, 0);
    } else {
      g.reduceClipRegion(0, at, getWidth(), extent);
      g.drawImageAt(*image, 0, at);
    }
  };

  const int n = container->getNumViews();
  if (container->layout == EditorContainer::juxtaposed) {
    for (int k = 0; k < n; ++k) {
      ZenkEditor *view = container->views[size_t(k)].get();
      juce::Component *c = view->getComponent();
      if (!c) continue;
      const int at = vertical ? c->getX() : c->getY();
      const int extent = vertical ? c->getWidth() : c->getHeight();
      // A hidden view loses its image but keeps its border lines.
      if (view->hasRangeRuler() && view->isViewVisible()) drawImage(view, at, extent);
      // Only view 0 draws its outer border; the others rely on the pair of lines at the previous
      // view's far end. With y = 40 and height 100, view 0 gets lines at 38 and 39, then 140 and
      // 141.
      if (!vertical) {
        if (k == 0) {
          line(lighter, at - 2);
          line(dark, at - 1);
        }
        line(lighter, at + extent);
        line(dark, at + extent + 1);
      } else {
        // Vertical views run from right to left, so view 0's outer border is on its right: x = 200
        // and width 100 give 301 and 300, then 201 and 200.
        if (k == 0) {
          line(lighter, at + extent + 1);
          line(dark, at + extent);
        }
        line(lighter, at + 1);
        line(dark, at);
      }
    }
  } else if (n > 0) {
    const int f = juce::jlimit(0, n - 1, container->foremost);
    ZenkEditor *front = container->views[size_t(f)].get();
    juce::Component *c = front->getComponent();
    juce::Component *tabs = container->tabbedContainer.get();
    const int tabsAt = tabs ? (vertical ? tabs->getX() : tabs->getY()) : 0;
    // Here the view's position counts from the tab container: 5 for the tabs and 20 for the view
    // make 25.
    const int offset = tabsAt + (c ? (vertical ? c->getX() : c->getY()) : 0);
    const int width = c ? c->getWidth() : 0, height = c ? c->getHeight() : 0;
    if (tabs && container->tabsVisible) {
      if (!vertical) {
        line(light, offset - 1);
        line(dark, offset);
      } else {
        line(lighter, offset + width + 1);
        line(dark, offset + width);
      }
    }
    // A foremost view without its own scale shows the nearest view below it that has one, or
    // view 0's.
    ZenkEditor *shown = nullptr;
    if (front->hasRangeRuler()) {
      shown = front;
    } else {
      // With f = 3 and only view 1 having a scale, the loop stops at 1. With f = 0 it does not
      // run, and the null `shown` draws nothing.
      for (int k = f - 1; k >= 0; --k) {
        shown = container->views[size_t(k)].get();
        if (shown->hasRangeRuler()) break;
      }
    }
    drawImage(shown, offset, vertical ? width : height);
    if (!vertical) {
      line(lighter, offset + height - 1);
      line(dark, offset + height);
    } else {
      line(lighter, offset + 1);
      line(dark, offset);
    }
  }
  // The edge facing the views.
  if (!vertical) {
    g.setColour(dark);
    g.fillRect(getWidth() - 1, 0, 1, getHeight());
  } else {
    g.setColour(dark);
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
  }
}

void EditorRangeRuler::mouseDown(const juce::MouseEvent &e) {
  const int n = container->getNumViews();
  if (n == 0) return;
  ZenkEditor *hit = nullptr;
  if (container->layout == EditorContainer::juxtaposed) {
    for (auto &view : container->views) {
      juce::Component *c = view->getComponent();
      if (c && c->getBounds().contains(e.x, e.y)) {
        hit = view.get();
        break;
      }
    }
  } else {
    hit = container->views[size_t(juce::jlimit(0, n - 1, container->foremost))].get();
  }
  if (hit && !hit->hasRangeRuler()) container->setForemost(hit);
}

EditorRangeRuler *createRangeRuler(EditorContainer *container) { return new EditorRangeRuler(container); }
