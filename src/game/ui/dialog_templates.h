#pragma once
// The eight dialog templates, registered at "Dialog/<name>": a simple panel
// each, centred on its parent, with a title ("_txt_Title") and a close button
// ("btn_Close") that hides the dialog through the DialogManager.
namespace engine {
class ResourceRegistry;
}

namespace tombeck {

void RegisterDialogTemplates(engine::ResourceRegistry& registry);

}  // namespace tombeck
