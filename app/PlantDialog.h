#pragma once

#include "app/PlantOptions.h"

#include <optional>

class QWidget;

namespace kelvara {

class PlantPublishing;

struct PlantEdit {
    PlantChoice choice;
    bool passwordChanged = false; // one was stored in the system's keyring, or forgotten
};

// "Plant Publishing...": the broker, the station's name, the topic root, the certificate
// authority, the station's certificate and key, the user name, the password (which the
// system's keyring keeps) and the password file, edited in a dialog. Returns the new
// choice when the operator confirms one whose broker address and topic root are valid,
// whose certificate comes with its key, and whose password the keyring took (an empty
// broker switches publishing off); nothing when cancelled. A password the keyring
// refuses is told in a box, and the dialog stays open. An empty station shows
// `defaultStation`, the name it stands for.
std::optional<PlantEdit> editPlantChoice(QWidget* parent, const PlantChoice& choice,
                                         const QString& stateText, const QString& defaultStation);

// Edits the choice of `plant` in the dialog and publishes as the new one says; nothing
// without a `plant`.
void editPlantPublishing(PlantPublishing* plant, QWidget* parent);

} // namespace kelvara
