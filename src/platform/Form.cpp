// The backend-neutral half of TForm: its controls and its creation.

#include "Form.h"

#include "Application.h"
#include "Controls.h"

void TForm::Adopt(TControl* Control)
{
    Controls_.emplace_back(Control);
}

void TForm::LayOutControls()
{
    for (const auto& Control : Controls_)
        Control->FollowAnchors(ClientWidth(), ClientHeight());
}

void TForm::Create()
{
    Application.Call([this] { FormCreate(); });
}
