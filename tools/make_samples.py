#!/usr/bin/env python3
"""Writes the sample files that ship beside Norvale into assets/Samples/.

    python3 tools/make_samples.py       # from the repository's top folder

Everything here is invented: the people, the companies, the host names
(under .example) and the addresses (the documentation ranges 192.0.2.x,
198.51.100.x and 203.0.113.x). The pseudo-random parts come from fixed
seeds and every timestamp is counted from a fixed start, so the files are
byte-identical on every run and every machine.

Writes (and touches nothing else):
    assets/Samples/app.log            application log, UTF-8, LF
    assets/Samples/access.log         web server access log (combined format), UTF-8, LF
    assets/Samples/orders.csv         order export with a header row, UTF-8, LF
    assets/Samples/windows-utf16.txt  system report and event list, UTF-16 LE with BOM, CR LF
    assets/Samples/contacts-1252.txt  contact list, Windows-1252, CR LF
    assets/Samples/notes-crlf.txt     meeting notes with TODO/DONE markers, ASCII, CR LF
"""

import datetime
import os
import random
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLES = os.path.join(ROOT, "assets", "Samples")


def write(name, lines, encoding="utf-8", newline="\n", bom=b""):
    """Writes the lines, each ending in `newline`, as exact bytes."""
    text = "".join(line + newline for line in lines)
    data = bom + text.encode(encoding)
    with open(os.path.join(SAMPLES, name), "wb") as f:
        f.write(data)
    return len(data)


# --- app.log -----------------------------------------------------------------

CITIES = ["Lyon", "Utrecht", "Graz", "Porto", "Aarhus", "Bergen", "Ghent", "Turin"]
APP_USERS = ["m.okafor", "l.brandt", "s.ferreira", "j.halvorsen", "a.novak", "t.quinlan"]


def app_log():
    rng = random.Random(20260314)
    levels = ["INFO"] * 58 + ["WARN"] * 12 + ["DEBUG"] * 8 + ["ERROR"] * 5
    rng.shuffle(levels)
    # The first lines of a log are the start-up, whatever the shuffle says.
    levels = ["INFO", "INFO", "INFO"] + levels
    errors = [
        "Payment gateway timeout after 30000 ms for order {order}",
        "Database connection refused: db-primary.example:5432",
        "Could not send confirmation for order {order}: connection refused by mail.shop.example:25",
        "Stock service timeout while reserving items for order {order}",
        "Unhandled exception in OrderExporter: disk quota exceeded on /srv/exports",
    ]
    start = [
        "Starting shopfront 4.2.1 (profile: production)",
        "Connected to db-primary.example:5432 (pool size 16)",
        "Listening on 0.0.0.0:8080",
    ]
    t = datetime.datetime(2026, 3, 14, 9, 12, 3, 117000)
    order = 10442
    paid = order
    lines = []
    error_no = 0
    for i, level in enumerate(levels):
        thread = "main" if i < 3 else rng.choice(
            ["worker-1", "worker-2", "worker-3", "worker-4", "scheduler", "http-8080-2"])
        if i < 3:
            message = start[i]
        elif level == "INFO":
            kind = rng.randrange(6)
            if kind == 3 and paid == order:
                kind = 0  # every order is paid for once
            if kind <= 1:
                order += rng.randint(1, 3)
                message = f"Order {order} accepted"
            elif kind == 2:
                message = f"Order {order - rng.randint(5, 40)} shipped to {rng.choice(CITIES)}"
            elif kind == 3:
                message = (f"Payment P-{rng.randint(700000, 799999)} authorised for order {order}"
                           f" ({rng.randint(12, 480)}.{rng.randint(0, 99):02d} EUR)")
                paid = order
            elif kind == 4:
                message = (f"User {rng.choice(APP_USERS)} signed in from "
                           f"198.51.100.{rng.randint(2, 254)}")
            else:
                message = f"Cache refreshed: {rng.randint(900, 4200)} entries in {rng.randint(40, 900)} ms"
        elif level == "WARN":
            message = rng.choice([
                f"Slow query on orders ({rng.randint(1200, 4800)} ms)",
                "Retrying payment gateway call (attempt 2 of 3)",
                f"Disk usage at {rng.randint(81, 92)}% on /srv/exports",
                f"Session for {rng.choice(APP_USERS)} expired during checkout",
                f"Stock for item SKU-{rng.randint(1000, 9999)} below reorder level",
            ])
        elif level == "DEBUG":
            message = rng.choice([
                f"Pool stats: {rng.randint(2, 16)} active, {rng.randint(0, 14)} idle",
                f"Request /api/cart took {rng.randint(3, 90)} ms",
                f"Loaded price list rev {rng.randint(300, 340)}",
            ])
        else:
            message = errors[error_no % len(errors)].format(order=order)
            error_no += 1
        stamp = t.strftime("%Y-%m-%d %H:%M:%S.") + f"{t.microsecond // 1000:03d}"
        lines.append(f"{stamp} {level:<5} [{thread}] {message}")
        t += datetime.timedelta(milliseconds=rng.randint(150, 42000))
    return lines


# --- access.log ----------------------------------------------------------------

AGENTS = [
    "Mozilla/5.0 (X11; Linux x86_64; rv:124.0) Gecko/20100101 Firefox/124.0",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/122.0 Safari/537.36",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_3 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148",
    "curl/8.5.0",
    "shop-sync/1.4 (+https://tools.example/shop-sync)",
]

# (how many, method, path, status, size or None for "-", referer)
REQUESTS = [
    (4, "GET", "/", 200, 5120, "-"),
    (3, "GET", "/css/site.css", 304, None, "https://www.shop.example/"),
    (2, "GET", "/js/app.js", 304, None, "https://www.shop.example/"),
    (2, "GET", "/images/logo.png", 200, 8431, "https://www.shop.example/"),
    (2, "GET", "/favicon.ico", 404, 196, "-"),
    (3, "GET", "/products/tea-kettle", 200, 14208, "https://www.shop.example/"),
    (3, "GET", "/api/products?page=2", 200, 3380, "https://www.shop.example/products"),
    (3, "POST", "/api/login", 200, 412, "https://www.shop.example/login"),
    (1, "POST", "/api/login", 401, 87, "https://www.shop.example/login"),
    (3, "GET", "/api/orders", 200, 2290, "https://www.shop.example/account"),
    (2, "GET", "/api/orders", 500, 142, "https://www.shop.example/account"),
    (2, "POST", "/api/orders", 201, 318, "https://www.shop.example/checkout"),
    (2, "GET", "/api/orders/10442", 200, 904, "https://www.shop.example/account"),
    (1, "GET", "/api/orders/10439", 404, 96, "https://www.shop.example/account"),
    (1, "GET", "/wp-login.php", 404, 196, "-"),
    (1, "GET", "/robots.txt", 200, 68, "-"),
    (1, "GET", "/old-catalogue.html", 301, 0, "-"),
]

CLIENTS = ["192.0.2.14", "192.0.2.87", "198.51.100.23", "198.51.100.140",
           "203.0.113.5", "203.0.113.77", "203.0.113.201"]


def access_log():
    rng = random.Random(5737)
    requests = [r[1:] for r in REQUESTS for _ in range(r[0])]
    rng.shuffle(requests)
    t = datetime.datetime(2026, 3, 14, 9, 0, 12)
    lines = []
    for method, path, status, size, referer in requests:
        client = rng.choice(CLIENTS)
        if path == "/robots.txt" or path == "/wp-login.php":
            agent = AGENTS[3]
        elif path.startswith("/api/products"):
            agent = AGENTS[4]
        else:
            agent = rng.choice(AGENTS[:3])
        stamp = t.strftime("%d/%b/%Y:%H:%M:%S") + " +0100"
        length = "-" if size is None else str(size)
        lines.append(f'{client} - - [{stamp}] "{method} {path} HTTP/1.1" '
                     f'{status} {length} "{referer}" "{agent}"')
        t += datetime.timedelta(seconds=rng.randint(1, 95))
    return lines


# --- orders.csv ------------------------------------------------------------------

CUSTOMERS = [
    ("Brightwater Supplies", "IE"), ("Kessler Werkzeuge GmbH", "DE"),
    ("Atelier Rousseline", "FR"), ("Van Dommel Installaties", "NL"),
    ("Nordvik Marin AS", "NO"), ("Hale, Brant & Co", "GB"),
    ("Café Solmira", "ES"), ("Lindqvist Trä AB", "SE"),
    ("Oakridge Outfitters", "US"), ("Bergamin Ottica", "IT"),
    ("Müller-Stäheli AG", "CH"), ("Porto Azul Lda", "PT"),
]
STATUSES = ["shipped"] * 7 + ["pending"] * 3 + ["cancelled"]


def orders_csv():
    rng = random.Random(10442)
    day = datetime.date(2026, 2, 2)
    lines = ["id,date,customer,country,amount,status"]
    for n in range(10380, 10470):
        customer, country = rng.choice(CUSTOMERS)
        if "," in customer:
            customer = '"' + customer + '"'
        amount = f"{rng.randint(18, 2400)}.{rng.choice([0, 50, 90, 99, 25, 10]):02d}"
        status = rng.choice(STATUSES)
        # The most recent orders have not left the warehouse yet.
        if n >= 10462 and status == "shipped":
            status = "pending"
        lines.append(f"{n},{day.isoformat()},{customer},{country},{amount},{status}")
        if rng.random() < 0.45:
            day += datetime.timedelta(days=1)
    return lines


# --- windows-utf16.txt -------------------------------------------------------------

def windows_utf16():
    rng = random.Random(1252)
    report = [
        ("Host Name", "WS-ZRH-0417"),
        ("OS Name", "Microsoft Windows 11 Pro"),
        ("OS Version", "10.0.22631 N/A Build 22631"),
        ("OS Manufacturer", "Microsoft Corporation"),
        ("OS Configuration", "Member Workstation"),
        ("Registered Owner", "Lena Küng"),
        ("Registered Organization", "Fabrikat Zürich AG"),
        ("Original Install Date", "09.01.2026, 08:41:17"),
        ("System Boot Time", "14.03.2026, 07:58:02"),
        ("System Manufacturer", "Contoso Devices"),
        ("System Model", "Workline 14 G3"),
        ("Processor(s)", "1 Processor(s) Installed."),
        ("", "[01]: Intel64 Family 6 Model 186 Stepping 2 ~2100 Mhz"),
        ("Windows Directory", "C:\\Windows"),
        ("System Locale", "de-ch;German (Switzerland)"),
        ("Input Locale", "de-ch;German (Switzerland)"),
        ("Time Zone", "(UTC+01:00) Amsterdam, Berlin, Bern, Rom, Stockholm, Wien"),
        ("Total Physical Memory", "16’184 MB"),
        ("Available Physical Memory", "9’062 MB"),
        ("Domain", "corp.fabrikat.example"),
        ("Logon Server", "\\\\DC-ZRH-01"),
        ("Asset Tag", "FZ-0417 (cost centre 3120, € 1’480.00)"),
        ("Hotfix(s)", "3 Hotfix(s) Installed."),
        ("", "[01]: KB5034467"),
        ("", "[02]: KB5034765"),
        ("", "[03]: KB5035853"),
        ("Network Card(s)", "1 NIC(s) Installed."),
        ("", "[01]: Ethernet Connection I219-LM"),
        ("", "      DHCP Server: 192.0.2.1"),
        ("", "      IP address(es)"),
        ("", "      [01]: 192.0.2.117"),
    ]
    lines = [f"{(key + ':') if key else '':<27}{value}" for key, value in report]
    lines.append("")
    lines.append("Level\tDate and Time\tSource\tEvent ID\tMessage")
    events = [
        ("Information", "Microsoft-Windows-Kernel-General", 12, "The operating system started."),
        ("Information", "Service Control Manager", 7036, "The Print Spooler service entered the running state."),
        ("Warning", "Microsoft-Windows-Time-Service", 129, "NtpClient was unable to set a domain peer to use as a time source."),
        ("Information", "Microsoft-Windows-Winlogon", 7001, "User logon notification for FABRIKAT\\lkueng."),
        ("Error", "Microsoft-Windows-DistributedCOM", 10016, "The application-specific permission settings do not grant Local Activation permission."),
        ("Information", "Microsoft-Windows-GroupPolicy", 1502, "The Group Policy settings for the computer were processed successfully."),
        ("Warning", "Microsoft-Windows-DNS-Client", 1014, "Name resolution for the name files.fabrikat.example timed out."),
        ("Information", "Service Control Manager", 7040, "The start type of the Background Intelligent Transfer Service was changed."),
        ("Error", "Disk", 153, "The IO operation at logical block address 0x1a2f0 for Disk 1 was retried."),
        ("Information", "Microsoft-Windows-WindowsUpdateClient", 19, "Installation Successful: KB5035853."),
        ("Information", "Microsoft-Windows-Kernel-Power", 507, "The system is exiting Modern Standby."),
        ("Warning", "Microsoft-Windows-WLAN-AutoConfig", 8003, "The wireless connection to FZ-Office was lost (reason: signal too weak)."),
        ("Information", "Microsoft-Windows-Winlogon", 7002, "User logoff notification for FABRIKAT\\lkueng (Zürich office)."),
    ]
    t = datetime.datetime(2026, 3, 14, 7, 58, 9)
    for level, source, event_id, message in events:
        lines.append(f"{level}\t{t.strftime('%d.%m.%Y %H:%M:%S')}\t{source}\t{event_id}\t{message}")
        t += datetime.timedelta(seconds=rng.randint(20, 2400))
    return lines


# --- contacts-1252.txt -------------------------------------------------------------

LETTERS = {"ø": "o", "æ": "ae", "ß": "ss", "œ": "oe", "ð": "d", "þ": "th"}


def ascii_word(word):
    """The word in lower-case ASCII letters and digits, for an e-mail address."""
    word = "".join(LETTERS.get(c, c) for c in word.lower())
    word = unicodedata.normalize("NFKD", word)
    return "".join(c for c in word if c.isascii() and c.isalnum())


def contacts_1252():
    people = [
        ("José Núñez Ortega", "Núñez Ortega Distribución S.L.", "Sevilla", "€ 4.800,00"),
        ("Zoë Brontë", "Marlowe & Finch Ltd", "Leeds", "€ 1.250,00"),
        ("François Delaunoy", "Éditions Delaunoy", "Rouen", "€ 2.100,00"),
        ("Søren Kjærgaard", "Kjærgaard Møbler ApS", "Odense", "€ 3.675,50"),
        ("Inés Albarrán", "Albarrán Cerámica", "Valencia", "€ 920,00"),
        ("Jürgen Weißhaupt", "Weißhaupt Feinmechanik", "Ulm", "€ 6.300,00"),
        ("Noël Pérignac", "Caves Pérignac", "Épernay", "€ 1.780,00"),
        ("Åsa Lindström", "Lindström Grafisk", "Umeå", "€ 540,00"),
        ("Thérèse Aubriot", "Aubriot Conseil", "Genève", "€ 2.950,00"),
        ("João Conceição", "Conceição & Filhos Lda", "Braga", "€ 1.120,00"),
        ("Björn Æsirsson", "Nordhavn Fiskeri", "Tórshavn", "€ 3.300,00"),
        ("Ana María Peñalver", "Peñalver Textil", "Murcia", "€ 760,00"),
        ("Chloé Vasseur-Mény", "Atelier Mény", "Nantes", "€ 1.400,00"),
        ("Götz Brückner", "Brückner Elektro OHG", "Kassel", "€ 2.480,00"),
        ("Ólafur Hjálmarsson", "Hjálmar Ráðgjöf", "Akureyri", "€ 610,00"),
        ("Marta Šimková", "Šimková Design", "Brno", "€ 1.050,00"),
        ("Ignacio Ibáñez", "Ibáñez Logística", "Zaragoza", "€ 5.200,00"),
        ("Hélène Garçon", "Garçon Pâtisserie", "Dijon", "€ 330,00"),
        ("Mårten Öberg", "Öberg Verktyg AB", "Västerås", "€ 2.240,00"),
        ("Lucía Fernández", "Fernández y Ruiz Abogados", "Málaga", "€ 3.900,00"),
        ("Dörte Schäfer", "Schäfer Gartenbau", "Lübeck", "€ 870,00"),
        ("Rémy Château", "Château Conseil SARL", "Reims", "€ 1.960,00"),
        ("Frédérique Bœuf", "Bœuf Imprimerie", "Amiens", "€ 450,00"),
        ("Nuño Añón", "Añón Transportes", "Oviedo", "€ 2.700,00"),
        ("Kåre Ødegård", "Ødegård Bygg", "Tromsø", "€ 4.150,00"),
        ("Begoña Arrieta", "Arrieta Náutica", "Bilbao", "€ 1.890,00"),
        ("Raphaël Crémieux", "Crémieux Frères", "Annecy", "€ 2.060,00"),
        ("Lukas Brenner", "Brenner Holzbau", "Bregenz", "€ 740,00"),
        ("Sólveig Ísaksdóttir", "Ísaks Hönnun", "Reykjavík", "€ 1.330,00"),
        ("Matthäus Überreiter", "Überreiter Käserei", "Lienz", "€ 980,00"),
    ]
    lines = [
        "Customer contacts - export from the order desk",
        "Name;Company;City;E-mail;Open balance",
    ]
    for name, company, city, balance in people:
        local = ascii_word(name.split()[0])
        domain = ascii_word(company.split()[0])
        lines.append(f"{name};{company};{city};{local}@{domain}.example;{balance}")
    lines.append(f"{len(people)} contacts; balances in euro (€)")
    return lines


# --- notes-crlf.txt ------------------------------------------------------------------

def notes_crlf():
    return [
        "Release planning - weekly meeting, 12 March 2026",
        "Present: Mara Okafor, Lena Brandt, Tomas Quinlan, Siv Halvorsen, Arun Patel",
        "Notes: Tomas",
        "-------------------------------------------------------------------",
        "",
        "DONE  Migrate the build server to the new rack (Siv)",
        "DONE  Rotate the certificates for shop.example and api.shop.example",
        "DONE  Answer the support ticket about the broken CSV export (Arun)",
        "TODO  Fix the checkout timeout seen in the app log on 14 March (Lena)",
        "TODO  Ask the hosting team why db-primary.example refused connections",
        "DONE  Write the upgrade notes for version 4.2.1",
        "TODO  Review the 404s on /api/orders/<id> - old links in customer e-mails?",
        "TODO  Update the price list before the spring campaign (Mara)",
        "DONE  Remove the old /old-catalogue.html page (now a redirect)",
        "TODO  Translate the order confirmation into Danish and Portuguese",
        "WAIT  Decision on the new payment provider - legal is still reading the contract",
        "DONE  Archive the February order exports to cold storage",
        "TODO  Book the room for the retrospective on 26 March",
        "TODO  Check disk usage on the export server, it warned at 85% twice",
        "DONE  Publish the maintenance window for 21 March, 22:00-23:30",
        "WAIT  New laptops for the two interns (purchasing)",
        "TODO  Siv: document the restore test, including how long it took",
        "DONE  Close the stale branches older than three months",
        "TODO  Arun: add a health check for the mail relay (mail.shop.example)",
        "TODO  Mara: confirm the shipping rates for Norway and Switzerland",
        "DONE  Renew the domain names that expire in April",
        "TODO  Lena: pair with Tomas on the slow query in the orders report",
        "DONE  Move the team calendar to the shared mailbox",
        "TODO  Tomas: send these notes to the whole team by Friday",
        "",
        "Decisions",
        "- Release 4.3 is frozen on 19 March; only fixes after that date.",
        "- The nightly export moves from 02:00 to 03:30 to avoid the backup window.",
        "- Open TODO items are reviewed at the start of every meeting.",
        "- The old todo page in the wiki is retired; this file is the only list.",
        "- Anything marked WAIT gets an owner and a date next week.",
        "- Support tickets older than 14 days are raised in the stand-up.",
        "- Customer-facing texts are checked by a second person before release.",
        "- Next meeting: 19 March 2026, 10:00, room Lindenhof.",
    ]


def main():
    os.makedirs(SAMPLES, exist_ok=True)
    written = [
        ("app.log", write("app.log", app_log())),
        ("access.log", write("access.log", access_log())),
        ("orders.csv", write("orders.csv", orders_csv())),
        ("windows-utf16.txt", write("windows-utf16.txt", windows_utf16(),
                                    encoding="utf-16-le", newline="\r\n", bom=b"\xff\xfe")),
        ("contacts-1252.txt", write("contacts-1252.txt", contacts_1252(),
                                    encoding="cp1252", newline="\r\n")),
        ("notes-crlf.txt", write("notes-crlf.txt", notes_crlf(),
                                 encoding="ascii", newline="\r\n")),
    ]
    for name, size in written:
        print(f"{os.path.join('assets', 'Samples', name)}: {size} bytes")


if __name__ == "__main__":
    main()
