#pragma once

#include "Base.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TPanel.h"

// A base form for the drop tests of both systems' programs. A memo fills its left part; on
// the right a disabled panel holds a label; between them the form itself shows.
class TDropLayoutForm : public TBaseForm {
public:
    explicit TDropLayoutForm(const char* name) : TBaseForm(name)
    {
        memo = new TMemo(this, "memo");
        memo->SetDesignSize(100, 0);
        memo->SetAlign(TAlign::Left);
        off = new TPanel(this, "off");
        off->SetDesignSize(100, 0);
        off->SetAlign(TAlign::Right);
        inner = new TLabel(off, "inner");
        inner->SetAlign(TAlign::Client);
        off->SetEnabled(false);
    }

    TMemo* memo;
    TPanel* off;
    TLabel* inner;
};
