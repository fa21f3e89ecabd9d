#pragma once
// Live objects and server locks of the library, for DllCanUnloadNow.

class TPluginModul {
  public:
    static void PridejObjekt();
    static void UberObjekt();
    static void Zamkni(bool zamknout);
    static bool LzeUvolnit();
};
