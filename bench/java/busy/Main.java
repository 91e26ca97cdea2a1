package busy;

import java.io.StringReader;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Paths;
import java.text.DecimalFormat;
import java.time.LocalDateTime;
import java.time.format.DateTimeFormatter;
import java.util.ArrayList;
import java.util.Base64;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Properties;
import java.util.TreeMap;
import java.util.logging.Logger;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Collectors;
import java.util.zip.CRC32;

import javax.xml.parsers.DocumentBuilderFactory;

import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.NodeList;
import org.xml.sax.InputSource;

import busy.stages.Stage;
import busy.stages.Stages;

// What a real application does in its first moments: read a small XML
// configuration, compile a pattern, group a few records with a stream,
// format a date and a number, read its settings, and set up each of its
// features (the stages, which bench.py writes: some 240 classes of the
// application's own). Each step pulls in its own part of the class library,
// so that the start loads some 1,600 classes, as the start of a real
// application does. With the argument --mark, main says "main" first, so
// that the time to main can be told.
public class Main {
    static final String CATALOG = "<?xml version='1.0' encoding='UTF-8'?>"
            + "<catalog>"
            + "<book id='b1' lang='en'><title>Small Programs</title><price>12.50</price></book>"
            + "<book id='b2' lang='de'><title>Kleine Programme</title><price>14.00</price></book>"
            + "<book id='b3' lang='en'><title>Starting Fast</title><price>9.99</price></book>"
            + "<book id='b4' lang='fr'><title>D\u00e9marrer vite</title><price>11.20</price></book>"
            + "</catalog>";

    static final class Book {
        final String id, lang, title;
        final double price;

        Book(String id, String lang, String title, double price) {
            this.id = id;
            this.lang = lang;
            this.title = title;
            this.price = price;
        }
    }

    public static void main(String[] args) throws Exception {
        if (args.length > 0 && args[0].equals("--mark")) {
            System.out.println("main");
            System.out.flush();
        }
        Document document = DocumentBuilderFactory.newInstance().newDocumentBuilder()
                .parse(new InputSource(new StringReader(CATALOG)));
        NodeList nodes = document.getElementsByTagName("book");
        List<Book> books = new ArrayList<>();
        for (int i = 0; i < nodes.getLength(); i++) {
            Element e = (Element) nodes.item(i);
            books.add(new Book(e.getAttribute("id"), e.getAttribute("lang"),
                    e.getElementsByTagName("title").item(0).getTextContent(),
                    Double.parseDouble(e.getElementsByTagName("price").item(0).getTextContent())));
        }

        Pattern word = Pattern.compile("(?<first>\\p{Lu}\\p{L}*)\\s+(?<rest>\\p{L}+)");
        int matches = 0;
        for (Book book : books) {
            Matcher m = word.matcher(book.title);
            if (m.matches() && !m.group("rest").isEmpty()) matches++;
        }

        Map<String, Double> byLanguage = books.stream()
                .collect(Collectors.groupingBy(b -> b.lang, TreeMap::new, Collectors.summingDouble(b -> b.price)));

        String when = DateTimeFormatter.ofPattern("EEEE d MMMM uuuu, HH:mm", Locale.ENGLISH)
                .format(LocalDateTime.of(2024, 5, 17, 9, 30));

        StringBuilder totals = new StringBuilder();
        byLanguage.forEach((lang, sum) -> totals.append(String.format(Locale.ROOT, " %s %.2f", lang, sum)));

        CRC32 crc = new CRC32();
        crc.update(CATALOG.getBytes(StandardCharsets.UTF_8));
        Properties settings = new Properties();
        settings.load(new StringReader("theme=dark\nsize=12\n"));
        Logger.getLogger("busy").fine(settings.getProperty("theme"));
        totals.append(" ").append(Base64.getEncoder().encodeToString(Long.toString(crc.getValue()).getBytes()))
                .append(" ").append(new DecimalFormat("#,##0.00").format(1234.5))
                .append(" ").append(URI.create("https://example.com/books?lang=en").getHost())
                .append(" ").append(Paths.get("books", "..", "shelf").normalize());
        int stages = 0;
        for (Stage stage : Stages.all()) stages += stage.apply("s").length();
        totals.append(" stages ").append(stages);
        System.out.println(books.size() + " books, " + matches + " two-word titles, totals" + totals + ", " + when
                + ", " + Edition.NAME);
    }
}
