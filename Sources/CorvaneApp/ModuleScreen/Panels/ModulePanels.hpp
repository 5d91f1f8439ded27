#pragma once

// The module screen's two panels that read the view model's findings as they are: the swap-write
// monitor of the silicon health module and the storage map's size preview. Each is a
// ModulePanelPublisher over `model` that follows its changes of what the panel shows (the module's
// findings in a report or a running scan, the settings' locale, the action flag). The monitor's
// `act(candidateID)` hands a shown memory finding that ends a process to requestManualTrash; the
// preview issues no operation. Both must not outlive `model`.

class QObject;

namespace corvane::app {

class CorvaneViewModel;
class ModulePanelPublisher;

ModulePanelPublisher* makeSiliconHealthPanel(CorvaneViewModel& model, QObject* parent);
ModulePanelPublisher* makeStorageMapPreview(CorvaneViewModel& model, QObject* parent);
// Guard's quarantine list; `act(recordID)` asks to restore that item (requestQuarantineRestore).
// Follows the quarantine, the settings' locale and the action flag.
ModulePanelPublisher* makeGuardQuarantinePanel(CorvaneViewModel& model, QObject* parent);

} // namespace corvane::app
