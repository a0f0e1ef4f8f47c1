/*
 * Assembles ready-made widgets as small object trees, then attaches and wires the component that
 * drives each one. The composite builders start from CreateUiObject for the outer rectangle, add
 * children with CreateUiObject or CreateStretched, and dress them with AddImage and AddText. The
 * driving component goes on last, because its setup takes references to parts that must already
 * exist. Sizes inside a widget are mostly worked out from the height the caller passes, so a
 * taller widget gets larger text and boxes.
 */
#include "platform/ui/builders.h"

#include "platform/engine/core/engine.h"
#include "platform/ui/layout.h"

namespace ui {

engine::Object* CreateCanvas(engine::Engine& engine, std::string name, RenderMode mode, std::string sortingLayer,
                             int sortingOrder) {
  engine::Object* o = engine.CreateObject(std::move(name));
  o->AddComponent<RectTransform>();
  // Keeps the scaler's defaults. It is added before the canvas because Canvas::OnCreated sizes a
  // root canvas at once, and without a scaler that first pass would use scale 1.
  o->AddComponentWith<CanvasScaler>([](CanvasScaler&) {});
  // Added before the canvas, which adds one only when there is none.
  o->AddComponent<GraphicRaycaster>();
  o->AddComponentWith<Canvas>([&](Canvas& c) {
    c.renderMode = mode;
    c.sortingLayerName = std::move(sortingLayer);
    c.sortingOrder = sortingOrder;
    // A sprite at z = 0 is 10 away, so 5 puts the canvas in front of sprites with equal sorting.
    // The default of 100 would put it behind them.
    if (mode == RenderMode::kScreenSpaceCamera) c.planeDistance = 5;
  });
  return o;
}

engine::Object* CreateUiObject(engine::Object& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 position) {
  engine::Object* o = parent.engine().CreateObject(std::move(name), &parent);
  o->AddComponentWith<RectTransform>([&](RectTransform& rt) {
    // With both anchors on one point the size delta is the size itself, and the position is that
    // of the centre, measured from the anchor.
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = {0.5f, 0.5f};
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
  });
  return o;
}

engine::Object* CreateStretched(engine::Object& parent, std::string name, float inset) {
  engine::Object* o = parent.engine().CreateObject(std::move(name), &parent);
  o->AddComponentWith<RectTransform>([&](RectTransform& rt) {
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    // On stretched anchors the size delta is added to the parent's size. An inset of 10 in a
    // parent 300 wide gives 300 - 20 = 280, which leaves 10 on each side.
    rt.SetSizeDelta({-2 * inset, -2 * inset});
  });
  return o;
}

Image* AddImage(engine::Object& object, std::string sprite, Color color, Image::Type type) {
  return object.AddComponentWith<Image>([&](Image& image) {
    image.sprite = std::move(sprite);
    image.color = color;
    image.type = type;
  });
}

Text* AddText(engine::Object& object, std::string text, int fontSize, Color color, TextAnchor alignment, bool bold) {
  return object.AddComponentWith<Text>([&](Text& t) {
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = alignment;
    t.bold = bold;
    // Text takes no pointer hits, so a tap on a label lands on the graphic behind it, such as the
    // button's image.
    t.raycastTarget = false;
  });
}

Button* CreateButton(engine::Object& parent, std::string name, std::string sprite, std::string label, Vec2 size,
                     Vec2 anchor, Vec2 position) {
  engine::Object* o = CreateUiObject(parent, std::move(name), anchor, size, position);
  AddImage(*o, std::move(sprite));
  if (!label.empty()) {
    // The label sits on the raised face, above the button's lip.
    engine::Object* l = CreateStretched(*o, "Label", 0);
    // For the default 360x140 button these offsets leave a label area of 328x120.
    RectOf(*l).SetOffsetMin({16, 14});
    RectOf(*l).SetOffsetMax({-16, -6});
    // A height of 140 gives 50.4, cut to 50. The same figure is the upper limit for best fit
    // below, so a long label can shrink towards 18 but a short one doesn't grow past its normal
    // size.
    Text* text = AddText(*l, std::move(label), static_cast<int>(size.y * 0.36f), Color::White(),
                         TextAnchor::kMiddleCenter, true);
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 18;
    text->resizeTextMaxSize = static_cast<int>(size.y * 0.36f);
    text->horizontalOverflow = Text::Overflow::kOverflow;
    l->AddComponentWith<Shadow>([](Shadow& s) {
      s.effectColor = Color{0, 0, 0, 0.22f};
      s.effectDistance = {0, -3};
    });
  }
  return o->AddComponent<Button>();
}

Toggle* CreateToggle(engine::Object& parent, std::string name, std::string label, bool on, Vec2 size, Vec2 anchor,
                     Vec2 position) {
  engine::Object* o = CreateUiObject(parent, std::move(name), anchor, size, position);
  // An invisible hit area over the whole row, so the label is tappable too.
  AddImage(*o, "", Color::Clear());
  const float box = size.y;
  // The box is a square as high as the row. Its centre is half a box from the left edge, so an 80
  // high row has its box from x = 0 to 80 and its label from 104.
  engine::Object* background = CreateUiObject(*o, "Background", {0, 0.5f}, {box, box}, {box * 0.5f, 0});
  Image* bg = AddImage(*background, "checkbox");
  engine::Object* check = CreateStretched(*background, "Checkmark", 0);
  Image* mark = AddImage(*check, "checkmark");
  // The mark covers the box, so it gives up pointer hits and leaves them to the graphics below.
  mark->raycastTarget = false;
  engine::Object* l = CreateStretched(*o, "Label", 0);
  RectOf(*l).SetOffsetMin({box + 24, 0});
  AddText(*l, std::move(label), static_cast<int>(box * 0.5f), kInk, TextAnchor::kMiddleLeft, true);
  return o->AddComponentWith<Toggle>([&](Toggle& t) {
    t.targetGraphic = bg->RefAs<Graphic>();
    t.graphic = mark->RefAs<Graphic>();
    // Sets the starting state without raising the change event, so building a screen doesn't look
    // like a tap by the user.
    t.SetIsOnWithoutNotify(on);
  });
}

Slider* CreateSlider(engine::Object& parent, std::string name, float minValue, float maxValue, float value, Vec2 size,
                     Vec2 anchor, Vec2 position) {
  engine::Object* o = CreateUiObject(parent, std::move(name), anchor, size, position);
  const float track = size.y * 0.4f;
  engine::Object* background = CreateUiObject(*o, "Background", {0.5f, 0.5f}, {size.x, track});
  // Anchors the track to both sides so that its width follows the slider's. The size delta must
  // then be reset: the old width of size.x would now be added to the parent's width and double it.
  RectOf(*background).SetAnchors({0, 0.5f}, {1, 0.5f});
  RectOf(*background).SetSizeDelta({0, track});
  AddImage(*background, "slider_track");
  engine::Object* fillArea = CreateUiObject(*o, "Fill Area", {0.5f, 0.5f}, {size.x, track});
  RectOf(*fillArea).SetAnchors({0, 0.5f}, {1, 0.5f});
  RectOf(*fillArea).SetSizeDelta({0, track});
  engine::Object* fill = CreateStretched(*fillArea, "Fill", 0);
  Image* fillImage = AddImage(*fill, "slider_fill");
  fillImage->raycastTarget = false;
  engine::Object* handleArea = CreateStretched(*o, "Handle Slide Area", 0);
  engine::Object* handle = CreateUiObject(*handleArea, "Handle", {0, 0.5f}, {size.y, size.y});
  // Spans the full height of the slide area, so the height delta is 0 and only the width, equal to
  // the slider's height, is given.
  RectOf(*handle).SetAnchors({0, 0}, {0, 1});
  RectOf(*handle).SetSizeDelta({size.y, 0});
  Image* handleImage = AddImage(*handle, "slider_handle", Color::White(), Image::Type::kSimple);
  // The track is only 0.4 of the slider's height, 28 of 70 by default. This clear image lets
  // presses above and below it count too.
  AddImage(*o, "", Color::Clear());
  return o->AddComponentWith<Slider>([&](Slider& s) {
    s.fillRect = RectOf(*fill).RefAs<RectTransform>();
    s.handleRect = RectOf(*handle).RefAs<RectTransform>();
    s.targetGraphic = handleImage->RefAs<Graphic>();
    // The range goes in before the value, so that a value of 50 in a range of 0 to 100 meets its
    // own limits and not the default ones.
    s.minValue = minValue;
    s.maxValue = maxValue;
    s.SetValueWithoutNotify(value);
  });
}

InputField* CreateInputField(engine::Object& parent, std::string name, std::string placeholder, Vec2 size, Vec2 anchor,
                             Vec2 position) {
  engine::Object* o = CreateUiObject(parent, std::move(name), anchor, size, position);
  AddImage(*o, "input_bg");
  const int fontSize = static_cast<int>(size.y * 0.42f);
  engine::Object* ph = CreateStretched(*o, "Placeholder", 0);
  RectOf(*ph).SetOffsetMin({30, 0});
  RectOf(*ph).SetOffsetMax({-30, 0});
  Text* phText = AddText(*ph, std::move(placeholder), fontSize, kInkSoft, TextAnchor::kMiddleLeft);
  engine::Object* t = CreateStretched(*o, "Text", 0);
  // The same side insets and font size as the placeholder, so typed text appears exactly where the
  // hint stood.
  RectOf(*t).SetOffsetMin({30, 0});
  RectOf(*t).SetOffsetMax({-30, 0});
  Text* text = AddText(*t, "", fontSize, kInk, TextAnchor::kMiddleLeft);
  // Keeps a long entry on one line instead of wrapping it.
  text->horizontalOverflow = Text::Overflow::kOverflow;
  return o->AddComponentWith<InputField>([&](InputField& f) {
    f.textComponent = text->RefAs<Text>();
    f.placeholder = phText->RefAs<Graphic>();
  });
}

ScrollList* CreateScrollList(engine::Object& parent, std::string name, Vec2 size, Vec2 anchor, Vec2 position) {
  engine::Object* o = CreateUiObject(parent, std::move(name), anchor, size, position);
  // Catches drags between cells.
  AddImage(*o, "", Color::Clear());
  return o->AddComponentWith<ScrollList>([](ScrollList& list) {
    list.vertical = true;
    list.horizontal = false;
  });
}

ScrollRect* CreateScrollView(engine::Object& parent, std::string name, Vec2 size, Vec2 anchor, Vec2 position) {
  engine::Object* o = CreateUiObject(parent, std::move(name), anchor, size, position);
  // Gives the view a surface to drag where the content has no graphic of its own.
  AddImage(*o, "", Color::Clear());
  o->AddComponent<RectMask2D>();
  // Made directly, not with CreateStretched, because it needs a top edge anchor and pivot: the
  // content follows the view's width and grows downwards from the top. Its height starts at 0
  // until something sizes it.
  engine::Object* content = o->engine().CreateObject("Content", o);
  RectTransform* crt = content->AddComponentWith<RectTransform>([](RectTransform& rt) {
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.SetSizeDelta({0, 0});
  });
  return o->AddComponentWith<ScrollRect>([&](ScrollRect& s) {
    s.content = crt->RefAs<RectTransform>();
    s.vertical = true;
    s.horizontal = false;
  });
}

}  // namespace ui
