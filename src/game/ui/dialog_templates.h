#pragma once
// The eight dialog templates, registered at "Dialog/<name>": a panel each,
// centred on its parent, with a title ("_txt_Title") and a button that closes
// it ("btn_Close"). DialogMessage is a MessageDialog (a question, "btn_Close"
// for no, "btn_Yes"); DialogPause a PauseDialog ("btn_Close" resumes,
// "btn_Settings", "btn_Quit"); the others close through the DialogManager.
namespace engine {
class ResourceRegistry;
}

namespace tombeck {

void RegisterDialogTemplates(engine::ResourceRegistry& registry);

}  // namespace tombeck
