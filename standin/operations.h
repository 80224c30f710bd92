#pragma once
// The operations the stand-in answers, registered per group. Handlers run on the data thread.
//
// Adding an operation: pick (or start) the group of the window that calls it and add one line
// with a lambda whose parameters and result follow the catalogue (see registry.h), e.g.
//
//   r.Add("SepetSayisi", [&db](const RecordIn &bil) {
//       return db.Scalar("SELECT COUNT(DISTINCT CARINO) FROM sepet", {}).toInt();
//   });
//
// A wrong signature stops the server at start-up with the operation's name.
#include "registry.h"

namespace standin {

class Database;

// Login and plain text: BuyukGetir, MobilCariBilgisiGetir, EchoString, ReverseString.
void RegisterLoginOperations(Registry &r, Database &db);
// Stocks: Tolvar (the stock search), ResimVer5.
void RegisterStockOperations(Registry &r, Database &db);
// Basket: SepetVer2, SepetEkle2, SepetGuncelle2.
void RegisterBasketOperations(Registry &r, Database &db);

// Basket selection and deletion, overdue warning, order options and sending: SepetSecimGuncelle,
// SepetSatirSil, SepetHepsiniSil, CariVadeGunGecmismiBul, TeslimVer, KargoVer, KargolarVer,
// SiparisKaydet.
void RegisterOrderOperations(Registry &r, Database &db);

// Customer chooser and order balances: CariAra, SepetSayisi, TusSonuclariVer, CariSepetVer,
// RaporGetir, BakiyelerVer2, SiparisAytintisiDip, BakiyeDuzenle, BakiyeDegistir, BakiyeFiyatDegistir.
void RegisterCariOperations(Registry &r, Database &db);

// Order-line history and stock movements: TumSiparislerVer, StokHareketVer.
void RegisterMovementOperations(Registry &r, Database &db);
// A customer's history: OncekiSiparisler, CariEkstreVerClevrin, SiparisAyrintisi2, FaturaGetir,
// FaturaAltGetir, Tahsilat, SanalposSiranoVer, SAnalPosPdfVer.
void RegisterHistoryOperations(Registry &r, Database &db);
// Mail and request forms, representatives' reports: MailGonserCari, MailGonserCariNormal,
// RaporAlinanSiparisler, RaporEnCokSatilanStoklar.
void RegisterFormOperations(Registry &r, Database &db);
// News line, banners and tab counters: KayanYaziGetir, BannerResimVer, BannerResimVer2,
// BannerResimVer3, AcilisReklamAdet, BalonGetir.
void RegisterBannerOperations(Registry &r, Database &db);
// New and campaign stocks, announcements and opening adverts: YenilerVer2, KampanyaliVer2,
// AcilisEkranlarVer2, AcilisREklamVer, and AcilisReklamAdet unless a group before has it.
void RegisterTabOperations(Registry &r, Database &db);

// The stock packet: its columns and the query of its rows (no ORDER BY), for the operations that
// list stocks.
Table StockColumns();
QString StockPacketSelect();

// Every group.
void RegisterAllOperations(Registry &r, Database &db);

}  // namespace standin
