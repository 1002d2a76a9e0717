#pragma once
// Copies of a widget tree, the way a list is filled from a template item:
// the objects with their names, active flags, transforms, rect transforms and
// the widget components of a list item (Image, Text, Button, CanvasGroup),
// field by field. Listeners are not copied: the caller wires the copy.
//
// A component of another kind cannot be copied; the copy fails with
// std::invalid_argument naming the object and the kind, before anything is
// created. The copy is built as one batch, so its Awake runs once it is whole.
namespace engine {

class GameObject;
class Transform;

GameObject* CopyWidgetTree(const GameObject& source, Transform* parent);

}  // namespace engine
