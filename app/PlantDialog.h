#pragma once

#include "app/PlantOptions.h"

#include <optional>

class QWidget;

namespace kelvara {

class PlantPublishing;

// "Plant Publishing...": the broker, the station's name, the topic root, the certificate
// authority, the station's certificate and key, the user name and the password file,
// edited in a dialog. Returns the new choice when the operator confirms one whose broker
// address and topic root are valid and whose certificate comes with its key (an empty
// broker switches publishing off); nothing when cancelled. An empty station shows `defaultStation`,
// the name it stands for.
std::optional<PlantChoice> editPlantChoice(QWidget* parent, const PlantChoice& choice,
                                           const QString& stateText, const QString& defaultStation);

// Edits the choice of `plant` in the dialog and publishes as the new one says; nothing
// without a `plant`.
void editPlantPublishing(PlantPublishing* plant, QWidget* parent);

} // namespace kelvara
